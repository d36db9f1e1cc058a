// Tweens: per-object lists of scene-configured animations played by id, text typing,
// and turning an object to an orientation by the shortest way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace fd {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
enum class LoopType { Restart, Yoyo };

float apply_ease(Ease e, float t);  // t in 0..1

// Timing shared by every tween component. Tweens advance in scaled time, so they
// stand still while the time scale is 0; an object's tweens run only while it is
// active. A tween touches its target only once it has been played or rewound.
class Tween : public Component {
public:
    std::string id;  // what play-by-id selects ("back", "forward", ...)
    float duration = 1;
    float delay = 0;  // before a forward play that starts from the beginning
    Ease ease = Ease::Linear;
    int32_t loops = 1;  // -1: for ever
    LoopType loop_type = LoopType::Restart;
    // Heard on the object's AudioSource as a forward play sets off (a door's creak).
    AssetPtr<AudioClip> sound;

    // Forward from where it stands; once finished, from the start again.
    void play();
    // Back towards the start from where it stands; nothing when it is there already.
    void play_backwards();
    // To the start, stopped, with the start value applied.
    void rewind();

    bool is_playing() const { return dir_ != 0; }
    float position() const { return float(pos_); }  // seconds along the loops, delay not counted
    bool at_end() const;

    void update() override;

protected:
    // Shows the tween at eased progress `k` of the current loop (0 start, 1 end).
    virtual void apply(float k) = 0;
    template <class T>
    static void bind_timing(Bind<T>& b);

    // Scene operations: they act on all the tweens of this object, as Tweens does.
    void op_play();
    void op_play_id(const std::string& which);
    void op_play_backwards();
    void op_play_backwards_id(const std::string& which);
    void op_rewind();

private:
    double total() const;  // length of all loops; infinite for ever
    void show();

    double pos_ = 0;
    double delay_left_ = 0;
    int dir_ = 0;  // 1 forward, -1 backwards, 0 stopped
};

// A property of the tween's own object from one value to another. Rotation is local
// Euler angles (degrees), interpolated per axis; anchoredPosition moves the object's
// RectTransform; alpha drives its CanvasGroup and reads only the first number of
// `from` and `to`.
class TweenAnimation : public Tween {
public:
    enum class Property { Position, Rotation, Scale, AnchoredPosition, Alpha };
    Property property = Property::Position;
    Vec3 from, to;
    static void bind(Bind<TweenAnimation>& b);

protected:
    void apply(float k) override;
};

// Types `end_text` into the object's Text over `duration`, from an empty text on.
class TextTyping : public Tween {
public:
    std::string end_text;
    // Only sets what the next play types.
    void set_end_text(std::string t) { end_text = std::move(t); }
    static void bind(Bind<TextTyping>& b);

protected:
    void apply(float k) override;
};

// Turns its object to a world orientation; added by Tweens::rotate_to.
class RotationTween : public Component {
public:
    void update() override;
    static void bind(Bind<RotationTween>& b);

private:
    friend struct Tweens;
    Quat from_, to_;
    float duration_ = 0, elapsed_ = 0;
    bool running_ = false;
};

// Operations on all the tweens of one object (TweenAnimation and TextTyping alike).
// Each returns how many tweens it reached; an object without tweens is left alone.
// A none reference throws NullReference, as any use of it does.
struct Tweens {
    static int play(GameObjectRef obj);
    static int play(GameObjectRef obj, std::string_view id);
    static int play_backwards(GameObjectRef obj);
    static int play_backwards(GameObjectRef obj, std::string_view id);
    // Every tween to its start. Where several drive one property, the first in the
    // list wins, as undoing them all in turn would leave it.
    static int rewind(GameObjectRef obj);
    // Turns `obj` to world Euler angles `euler` over `duration` scaled seconds, the
    // shortest way round; a new call replaces a turn still running.
    static void rotate_to(GameObjectRef obj, Vec3 euler, float duration);
};

}  // namespace fd
