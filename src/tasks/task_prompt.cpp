// The task prompt: who shows it, its ring and its messages.
#include "tasks/task_prompt.h"

#include "progress/game_state.h"

using namespace fd;

namespace {
struct TaskPromptState {
    Ref<TaskPrompt> instance;
};
const bool taskprompt_state_cleared = clear_on_reset<TaskPromptState>("TaskPrompt");
}  // namespace

Ref<TaskPrompt>& TaskPrompt::instance() { return game_held<TaskPromptState>().instance; }


namespace {
void show(const Ref<Text>& t, bool on) {
    if (Text* text = t.get()) text->game_object().set_active(on);
}
}  // namespace

void TaskPrompt::awake() {
    instance() = this;
    show(label, false);
    show(message, false);
    show(list, false);
    if (Image* r = ring.get()) r->game_object().set_active(false);
    group_ = game_object().get_component<CanvasGroup>();
}

bool TaskPrompt::seen() const {
    // With no panel set, the prompt counts as seen.
    const GameObject* panel = hidden_under.get();
    return !(panel && panel->active_in_hierarchy());
}

void TaskPrompt::update() {
    if (CanvasGroup* g = group_.get()) g->alpha = seen() ? 1.0f : 0.0f;
}

void TaskPrompt::on_destroy() {
    // Another prompt may have registered itself since; only this one's own entry is cleared.
    if (instance().get() == this) instance() = Ref<TaskPrompt>();
}

bool TaskPrompt::claim(const Component& owner, const std::string& text, float distance, bool hold) {
    // The owner's repeated claim refreshes only its distance. Text and hold stay as first claimed,
    // so a step that wants other words releases the prompt first.
    if (owner_ == owner.id()) {
        owner_distance_ = distance;
        return true;
    }
    // A nearer step takes the prompt over; a step a hair nearer does not, so two
    // things side by side do not flicker.
    if (component_of(owner_) && distance >= owner_distance_ - 0.2f) return false;
    // Reached when the former owner no longer exists or is farther by more than 0.2: against an
    // owner at 1.5, a claim at 1.4 is refused and one at 1.2 gets here.
    owner_ = owner.id();
    owner_distance_ = distance;
    hold_ = hold;
    if (Text* t = label.get()) {
        t->text = text;
        t->game_object().set_active(true);
    }
    // Comes after hold_ is set, which decides whether the empty ring shows.
    set_progress(0);
    return true;
}

void TaskPrompt::release(const Component& owner) {
    // A step that does not own the prompt changes nothing, so let_go() can call this every frame.
    if (owner_ != owner.id()) return;
    owner_ = ComponentId{};
    // Cleared before set_progress(0), or the empty ring would stay up.
    hold_ = false;
    show(label, false);
    set_progress(0);
}

void TaskPrompt::set_progress(float fraction) {
    Image* r = ring.get();
    if (!r) return;
    // Kept within 0 to 1, as the last frame of a hold can overshoot: 1.04 fills to 1.
    r->fill = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    r->game_object().set_active(r->fill > 0 || hold_);
}

void TaskPrompt::flash(std::string text) {
    Text* t = message.get();
    if (!t) return;
    t->text = std::move(text);
    t->game_object().set_active(true);
    // With 2.5 seconds, messages at 0 and 1 get serials 1 and 2: the first routine wakes at 2.5,
    // finds 2 and leaves the text, and the second hides it at 3.5.
    start_routine(*this, hide_message(++message_serial_));
}

// Only the newest message hides itself: an older routine finds a newer serial.
Routine TaskPrompt::hide_message(uint32_t shown) {
    co_await wait(message_seconds);
    if (shown == message_serial_) show(message, false);
}

void TaskPrompt::set_list(std::string text) {
    Text* t = list.get();
    if (!t) return;
    // Tested before the move below, after which `text` no longer tells whether there was a list.
    t->game_object().set_active(!text.empty());
    t->text = std::move(text);
}

void TaskPrompt::bind(Bind<TaskPrompt>& b) {
    b.field("label", &TaskPrompt::label)
        .field("ring", &TaskPrompt::ring)
        .field("message", &TaskPrompt::message)
        .field("list", &TaskPrompt::list)
        .field("messageSeconds", &TaskPrompt::message_seconds)
        .field("hiddenUnder", &TaskPrompt::hidden_under);
}

FD_REGISTER(TaskPrompt);
