// The HUD of the task steps: the action prompt with its hold ring, a short message
// line and the gathering list.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"

class TaskPrompt : public fd::Component {
public:
    fd::Ref<fd::Text> label;     // "E  Take the milk"
    fd::Ref<fd::Image> ring;     // the hold's progress, its fill from 0 to 1
    fd::Ref<fd::Text> message;   // "That doesn't go here"
    fd::Ref<fd::Text> list;      // the gathering list, a line per thing
    float message_seconds = 2.5f;
    // While this panel is up (the level's task panel) the prompt and the list wait
    // unseen under it rather than peek out round its edges: the object's canvas group fades.
    fd::GameObjectRef hidden_under;

    static fd::Ref<TaskPrompt>& instance();

    // One step shows its prompt at a time, the nearest of those in range: a step
    // claims it every frame with its distance. True when `owner` holds the prompt
    // (the action key is then its).
    // A step to be held shows its empty ring from the start.
    bool claim(const fd::Component& owner, const std::string& text, float distance, bool hold = false);
    void release(const fd::Component& owner);
    bool owned_by(const fd::Component& owner) const { return owner_ == owner.id(); }
    // False while the panel it waits under is up: the player cannot see it yet.
    bool seen() const;
    void set_progress(float fraction);
    void flash(std::string text);
    void set_list(std::string text);

    void awake() override;
    void update() override;
    void on_destroy() override;
    static void bind(fd::Bind<TaskPrompt>& b);

private:
    fd::Routine hide_message(uint32_t shown);
    fd::Ref<fd::CanvasGroup> group_;
    fd::ComponentId owner_;
    float owner_distance_ = 0;
    bool hold_ = false;
    uint32_t message_serial_ = 0;
};
