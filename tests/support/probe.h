// Test components that write every engine callback they receive into a journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fd::test {

// Turns engine callbacks into lines of text, so a test can check which came and in what order.
// Probes share one journal and put their label first, so the lines of several probes stand mixed
// in call order. Updates are counted instead of written.
std::vector<std::string>& journal();

class Probe : public Component {
public:
    std::string label;
    int32_t count = 0;  // updates
    int32_t bumps = 0;
    GameObjectRef other;
    std::vector<GameObjectRef> many;
    Ref<Probe> peer;
    // Not among the bound fields, so it is set from code.
    bool throw_in_update = false;
    bool hide_self_on_awake = false;

    void awake() override {
        note("awake");
        // The awake line is already written here, so lines caused by switching the object off come
        // after it.
        if (hide_self_on_awake) game_object().set_active(false);
    }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override;
    void on_trigger_enter(Collider& c) override { note("enter " + c.game_object().name()); }
    void on_trigger_exit(Collider& c) override { note("exit " + c.game_object().name()); }
    void on_application_focus(bool f) override { note(f ? "focus true" : "focus false"); }
    void on_application_pause(bool p) override { note(p ? "pause true" : "pause false"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

    void bump() { ++bumps; }
    void add(int32_t n) { bumps += n; }
    // The other object must be set before this is called.
    void hide_other() { other->set_active(false); }
    void fail() { throw std::runtime_error("bad index 7"); }
    Routine after(float seconds);
    Routine every_frame(int n);

    static void bind(Bind<Probe>& b);

private:
    void note(const std::string& what) { journal().push_back(label + " " + what); }
};

}  // namespace fd::test
