// The order of a level's steps, said once: the steps are the children of the chain's
// object that carry a TaskStep or a TaskGroup, in child order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class TaskChain : public fd::Component {
public:
    std::string done_label = "Well done!";  // on the walking bar when the last step is done

    // Where the next step's label is shown, and who follows the cursor (the director's
    // saved index); given by the director as the level starts.
    struct Display {
        fd::GameObjectRef walking_bar;   // its first child is the message
        fd::GameObjectRef car_bar;
        fd::Ref<fd::Text> in_level_text;  // walking steps only
    };
    using CursorMoved = std::function<void(int32_t next)>;

    // Switches step `from` on; the steps before it take the state they left behind (a
    // checkpoint restart resumes there). No marker is switched: they keep the scene's state.
    void begin(Display display, int32_t from, CursorMoved moved);
    // Switches the next step (child `next()`, or the first step after it) on and moves the
    // marker to it.
    void advance();
    // Step `index` as the player meets it when it comes on: its label on its bar, its marker
    // shown (a checkpoint restart resumes it so).
    void show_step(int32_t index);
    // A step of this chain is done: the next one's label on its bar, the chain advanced,
    // the done step hidden.
    void step_done(fd::GameObject& step);
    // Tells the chain of `step`'s parent, if there is one.
    static void done_in_chain(fd::GameObject& step);

    int32_t next() const { return next_; }
    bool is_step(const fd::GameObject& child) const;

    static void bind(fd::Bind<TaskChain>& b);

private:
    // The first step at child `index` or after it, `index` moved there; nullptr past the last.
    fd::GameObject* step_from(int32_t& index) const;
    void show_label(const fd::GameObject& step);
    void move_cursor(int32_t next);

    Display display_;
    CursorMoved moved_;
    int32_t next_ = 0;
};
