// Third-person character controller: per-member input, the follow camera and its named
// states, walking and sprinting, the action trigger, and the scene controller.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/actors/camera_clearance.h"
#include "engine/physics/physics.h"

namespace fd {

class ThirdPersonCamera;

// One named camera state as scene data; a camera's states are the CameraState
// components on its own object, in order. The first one is the default unless the
// camera names another.
class CameraState : public Component {
public:
    std::string name = "Default";
    float height = 1.6f;    // pivot above the target's origin, metres
    float distance = 3.5f;  // camera behind the pivot, metres
    float x_sensitivity = 3.0f;
    float y_sensitivity = 3.0f;
    static void bind(Bind<CameraState>& b);
};

// Follows the controlled character from behind at its current state's height and
// distance. Look input turns it, scaled by the current state's sensitivities. With a
// `settle_rate`, when the player has not looked around for `settle_delay` seconds, it
// swings round behind the character's direction of travel while the character walks
// forwards (within `settle_cone` degrees of the view), at most `settle_turn` degrees a
// second: a sidestep keeps the view. Walls, furniture and people keep it in front of
// them; too tight behind the head it looks over a shoulder, and nearer the head than
// `fade_distance` the followed figure is hidden.
class ThirdPersonCamera : public Component {
public:
    std::string default_state;  // empty: the first state
    float yaw = 0;              // degrees about Y; 0 looks along +Z
    float pitch = 10;           // degrees, positive looks down
    float min_pitch = -30;
    float max_pitch = 60;
    float blend_speed = 4;  // per second: how fast height and distance reach a new state
    float settle_delay = 1.5f;  // seconds without look input before it settles
    float settle_rate = 0;      // per second: how fast it swings behind; 0 never (the game's camera: 0.8)
    float settle_turn = 60;     // degrees per second at most
    float settle_cone = 50;     // degrees off the view within which a walk is forwards
    // Walls between the character and the camera bring it in front of them, this far off.
    float collision_radius = 0.25f;
    // The followed figure fades as the camera nears its head: whole from fade_far out,
    // gone at fade_near and nearer.
    float fade_near = 0.5f;
    float fade_far = 1.2f;

    // A camera with no CameraState components gets two built-in ones at creation:
    // "Default" and the shorter, closer "child".
    void awake() override;
    void update() override;
    void on_enable() override;
    void on_disable() override;

    // Switches to the named state; false (and a log line) when there is none.
    // Without blending the height and distance jump at once; sensitivity always does.
    bool change_state(std::string_view name, bool blend);
    void reset_state();  // the default state, blended
    // The current state; the level director writes the slider into its sensitivities.
    CameraState& current_state();
    const std::string& current_state_name();

    // Mouse or touch look, in input units; scaled by the current sensitivities.
    void look(float dx, float dy);

    GameObjectRef target() const { return target_; }
    void set_target(GameObjectRef t);
    // Current, possibly still blending, height and distance.
    float height() const { return height_; }
    float distance() const { return distance_; }
    // Where the view turns about (over the followed figure's head), and whether the camera
    // stands so near it that the figure is faded (1 whole, 0 gone).
    Vec3 pivot() const;
    bool figure_hidden() const { return fade_.hidden(); }
    float figure_opacity() const { return fade_.opacity(); }
    // Places the camera now (after a teleport, or at set-up).
    void snap();
    // Turns the view to where the followed figure faces, from behind her, and places it
    // there now (a level's start, a teleport): play never opens looking at her face.
    void look_behind();

    static void bind(Bind<ThirdPersonCamera>& b);

private:
    CameraState* find_state(std::string_view name) const;
    CameraState* default_of() const;
    void place(bool at_once);
    void settle_behind(float dt);
    Ref<CameraState> current_;
    Vec3 last_target_;
    bool has_last_target_ = false;
    float since_look_ = 0;
    GameObjectRef target_;
    float height_ = 0, distance_ = 0;
    float reach_ = 0;  // how far behind the pivot the camera is now, walls counted
    float side_ = 0;   // how far right of the pivot (over the shoulder), eased
    FigureFade fade_;
    bool blending_ = false;
};

// A family member's input: the member's camera state, and whether the member is under
// the player's control. The most recently enabled live input is the controlled one;
// it takes the camera.
class ThirdPersonInput : public Component {
public:
    Ref<ThirdPersonCamera> camera;  // empty: the first camera found when enabled

    void on_enable() override;
    void on_disable() override;

    // Remembers the state for this member and applies it to the camera when this
    // member is the controlled one (now, or when it becomes so).
    void change_camera_state(const std::string& name, bool blend);
    void reset_camera_state();
    const std::string& camera_state() const { return state_; }  // empty: default

    static ThirdPersonInput* controlled();  // nullptr when no member is live

    static void bind(Bind<ThirdPersonInput>& b);

private:
    void change_camera_state_blended(std::string name) { change_camera_state(name, true); }
    void apply_camera_state();
    std::string state_;
    bool blend_ = true;
};

// Walks the character from the move axes relative to the camera's yaw, faster while
// sprint is held. The character is a capsule swept through the collision world: it
// slides along walls, steps onto ledges up to `stepHeight`, follows the floor down and
// falls where the floor ends; where there is no floor under it at all it keeps its
// height. Sunk into something (a door shut on it) it is pushed out sideways first. Only the controlled member moves, and a member standing still is left where
// the story put it. Adds a Rigidbody and a body CapsuleCollider when the object has no
// body collider, so the character touches triggers; a box body is fitted with the
// largest upright capsule inside it.
class CharacterMovement : public Component {
public:
    float walk_speed = 2.0f;    // m/s
    float sprint_speed = 5.0f;  // m/s
    float turn_speed = 720.0f;  // degrees per second towards the walking direction
    float step_height = 0.3f;   // metres

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    float speed() const { return speed_; }  // horizontal m/s reached in the last frame
    bool grounded() const { return !airborne_; }
    static void bind(Bind<CharacterMovement>& b);

private:
    Ref<ThirdPersonInput> input_;
    Ref<Collider> body_;
    float speed_ = 0;
    float fall_speed_ = 0;
    bool airborne_ = false;
};

// The upright capsule a walker is swept as: centre above the object's origin, radius and
// end-to-end height, all in world units.
struct WalkerCapsule {
    Vec3 offset{0, 0.9f, 0};
    float radius = 0.25f;
    float height = 1.8f;
};
WalkerCapsule walker_capsule(const Collider* body);

// A trigger volume that offers the player an action (open the door): when the
// controlled character's body is inside its trigger collider and action goes down,
// raises onPressAction. The component's enabled flag switches the offer.
class GenericActionTrigger : public Component {
public:
    SceneEvent onPressAction;

    void start() override;
    void update() override;
    // True when the controlled character's body overlaps this trigger volume.
    bool player_inside() const;

    static void bind(Bind<GenericActionTrigger>& b);

private:
    void set_enabled_op(bool on) { set_enabled(on); }
    Ref<Collider> volume_;
};

// The character controller's scene controller: restarts the level in place.
class SceneController : public Component {
public:
    // Reloads the active scene by name at the end of the frame.
    void reset_scene();
    static void bind(Bind<SceneController>& b);
};

// The body collider of a character or car: the first solid collider on the object or
// its children; nullptr when there is none.
Collider* body_collider(GameObject& obj);

// For components that move their own object (the character, the car).
// Adds a Rigidbody and a solid BoxCollider (center, size) when the object lacks them;
// returns the body collider.
Collider* ensure_body(Component& owner, Vec3 center, Vec3 size);
// Turns to world rotation `rot` unless that swings the body into a solid collider it was
// not already in.
void try_turn(GameObject& obj, const Collider* body, Quat rot);

}  // namespace fd
