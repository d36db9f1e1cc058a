// A gathering step: its child steps are done in any order, ticked off a small list.
#pragma once

#include <string>

#include "engine/core/engine.h"

class TaskStep;

class TaskGroup : public fd::Component {
public:
    std::string label;       // the task bar's words while this group is on
    fd::SceneEvent on_done;  // when every child step is done, before the chain goes on

    int32_t done_count() const;
    int32_t step_count() const;
    // The list as shown: "[x] Milk" for a done step, "[ ] Bread" for one to do.
    std::string list_text() const;

    void step_done(TaskStep& step);
    void restore();

    void on_enable() override;
    void on_disable() override;
    static void bind(fd::Bind<TaskGroup>& b);

private:
    bool done_ = false;
};
