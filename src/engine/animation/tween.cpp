// Tween timing, the property and text-typing tweens, and the per-object operations.
#include "engine/animation/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"

namespace fd {

// Drives object properties, text and turns over scaled time. A play, play_backwards or rewind sets
// a tween's direction and place, update moves that place along the loops, and show turns it into
// an eased progress from 0 to 1 for the subclass's apply. The Tweens functions gather an object's
// tweens and make the same call on each, and the scene operations go through them too. Turning to
// an orientation is separate: rotate_to sets up a RotationTween, which runs its own clock.
float apply_ease(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

// ---- timing -------------------------------------------------------------------------------

double Tween::total() const {
    // Zero length makes at_end true from the outset, which is why play and show treat a tween
    // without duration separately. A loops value of 0 counts as one loop.
    if (duration <= 0) return 0;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return double(duration) * std::max(1, loops);
}

bool Tween::at_end() const { return pos_ >= total(); }

// Turns the place into progress within the current loop. With a duration of 2 and yoyo loops,
// place 3.5 is 1.75 cycles: loop 1, fraction 0.75, mirrored to 0.25 before easing.
void Tween::show() {
    float k;
    const double len = total();
    if (duration <= 0) {
        // The place stays 0 without a duration, so the direction decides: a forward play shows the
        // end value, a rewind the start value. Callers must therefore call show before they clear
        // dir_.
        k = pos_ > 0 || dir_ == 1 ? 1.0f : 0.0f;
    } else {
        double cycles = pos_ / duration;
        double i = std::floor(cycles);
        double frac = cycles - i;
        if (pos_ >= len && pos_ > 0) {  // the end of the last loop, not the start of the next
            i = std::max(1, loops) - 1;
            frac = 1;
        }
        // Odd loops run backwards, so a yoyo with two loops finishes on its start value and one
        // with three on its end value.
        if (loop_type == LoopType::Yoyo && std::fmod(i, 2.0) == 1.0) frac = 1 - frac;
        k = apply_ease(ease, float(frac));
    }
    apply(k);
}

// A tween already going forward is left alone, so repeated calls neither restart it nor repeat its
// sound. The sound starts before the delay, and the target is not touched until the delay has run
// out.
void Tween::play() {
    if (dir_ == 1) return;
    if (sound)
        if (auto* source = get_component<AudioSource>()) source->play_one_shot(sound);
    // Only a stopped tween starts over; one turned round on its way back carries on from where it
    // stands.
    if (at_end() && dir_ == 0) pos_ = 0;
    delay_left_ = pos_ == 0 ? std::max(0.0f, delay) : 0.0;
    dir_ = 1;
    if (total() == 0 && delay_left_ == 0) {  // nothing to wait for: at the end at once
        show();
        dir_ = 0;
        return;
    }
    if (delay_left_ == 0) show();
}

// Drops any delay still running. A play cancelled during its delay has place 0, so it just stops
// without having touched the target.
void Tween::play_backwards() {
    delay_left_ = 0;
    if (pos_ <= 0) {
        dir_ = 0;
        return;
    }
    dir_ = -1;
    show();
}

void Tween::rewind() {
    pos_ = 0;
    dir_ = 0;
    delay_left_ = 0;
    show();
}

void Tween::update() {
    if (dir_ == 0) return;
    double dt = Time::delta_time();
    if (dt <= 0) return;
    if (dir_ == 1 && delay_left_ > 0) {
        delay_left_ -= dt;
        if (delay_left_ > 0) return;
        // The part of the frame beyond the delay counts as playing time: with 0.01 s left, a 0.016
        // s frame moves the tween by 0.006 s.
        dt = -delay_left_;
        delay_left_ = 0;
    }
    pos_ += dir_ * dt;
    const double len = total();
    if (pos_ >= len) {
        pos_ = len;
        // Shown while dir_ is still 1, because a tween without duration reads its end value from
        // the direction.
        show();
        dir_ = 0;
        return;
    }
    if (pos_ <= 0) {
        pos_ = 0;
        dir_ = 0;
    }
    show();
}

// ---- what tweens drive --------------------------------------------------------------------

void TweenAnimation::apply(float k) {
    // Each axis is interpolated by itself, so a rotation from 0 to 270 degrees goes the whole 270
    // rather than 90 the other way.
    Vec3 v = from + (to - from) * k;
    Transform& t = transform();
    switch (property) {
        case Property::Position: t.local_position = v, Physics::moved(game_object()); break;
        case Property::Rotation: t.local_rotation = Quat::euler(v), Physics::moved(game_object()); break;
        case Property::Scale: t.local_scale = v, Physics::moved(game_object()); break;
        case Property::AnchoredPosition:
            if (auto* r = get_component<RectTransform>()) r->position = {v.x, v.y};
            break;
        case Property::Alpha:
            if (auto* g = get_component<CanvasGroup>()) g->alpha = v.x;
            break;
    }
}

void TextTyping::apply(float k) {
    Text* text = get_component<Text>();
    if (!text) return;
    // Count characters, not bytes, so a typed prefix never splits a UTF-8 sequence.
    auto is_lead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    size_t chars = 0;
    for (char c : end_text) chars += is_lead(c);
    // Rounds down, so a character appears only once its full share of time has passed; the end
    // takes the whole count without relying on rounding.
    size_t want = k >= 1 ? chars : size_t(std::floor(double(k) * double(chars)));
    size_t bytes = 0, seen = 0;
    // Stops at the first byte of the character after the wanted ones, which keeps the last one's
    // continuation bytes. For "Aé!" at progress 0.7, two characters are wanted and three bytes are
    // kept.
    for (; bytes < end_text.size(); ++bytes) {
        if (is_lead(end_text[bytes])) {
            if (seen == want) break;
            ++seen;
        }
    }
    // Most frames add no character, so the Text is written only when the prefix differs.
    if (text->text.size() != bytes || text->text.compare(0, bytes, end_text, 0, bytes) != 0)
        text->text.assign(end_text, 0, bytes);
}

// ---- per-object operations ----------------------------------------------------------------

namespace {

// A null id selects every tween, while an empty one selects just those whose id is empty. The
// matches are collected before any is called, so f does not run while the component list is being
// walked.
template <class F>
int each_tween(GameObjectRef ref, const std::string_view* id, bool reverse, F&& f) {
    GameObject& obj = *ref;
    std::vector<Tween*> list;
    for (const auto& c : obj.components())
        if (auto* t = dynamic_cast<Tween*>(c.get()); t && (!id || t->id == *id)) list.push_back(t);
    if (reverse) std::reverse(list.begin(), list.end());
    for (Tween* t : list) f(*t);
    return int(list.size());
}

}  // namespace

int Tweens::play(GameObjectRef obj) { return each_tween(obj, nullptr, false, [](Tween& t) { t.play(); }); }
int Tweens::play(GameObjectRef obj, std::string_view id) {
    return each_tween(obj, &id, false, [](Tween& t) { t.play(); });
}
int Tweens::play_backwards(GameObjectRef obj) {
    return each_tween(obj, nullptr, false, [](Tween& t) { t.play_backwards(); });
}
int Tweens::play_backwards(GameObjectRef obj, std::string_view id) {
    return each_tween(obj, &id, false, [](Tween& t) { t.play_backwards(); });
}
int Tweens::rewind(GameObjectRef obj) {
    // Goes from last to first, so the first tween in the list writes its start value last.
    return each_tween(obj, nullptr, true, [](Tween& t) { t.rewind(); });
}

// Reuses the object's one RotationTween, starting from the orientation it has now, so a turn
// replaced halfway goes on without a jump. A duration of 0 or less sets the orientation at once.
void Tweens::rotate_to(GameObjectRef ref, Vec3 euler, float duration) {
    GameObject& obj = *ref;
    auto* r = obj.get_component<RotationTween>();
    if (!r) r = obj.add_component<RotationTween>();
    r->from_ = obj.transform().rotation();
    r->to_ = Quat::euler(euler);
    r->duration_ = duration;
    r->elapsed_ = 0;
    r->running_ = duration > 0;
    if (!r->running_) obj.transform().set_rotation(r->to_);
    Physics::moved(obj);
}

void RotationTween::update() {
    if (!running_) return;
    elapsed_ += Time::delta_time();
    Physics::moved(game_object());
    if (elapsed_ >= duration_) {
        running_ = false;
        // Sets the target itself, so an overshooting last frame cannot leave the object past it.
        transform().set_rotation(to_);
        return;
    }
    transform().set_rotation(Quat::slerp(from_, to_, elapsed_ / duration_));
}

void RotationTween::bind(Bind<RotationTween>&) {}
FD_REGISTER(RotationTween);

// ---- registration -------------------------------------------------------------------------

void Tween::op_play() { Tweens::play(&game_object()); }
void Tween::op_play_id(const std::string& which) { Tweens::play(&game_object(), which); }
void Tween::op_play_backwards() { Tweens::play_backwards(&game_object()); }
void Tween::op_play_backwards_id(const std::string& which) { Tweens::play_backwards(&game_object(), which); }
void Tween::op_rewind() { Tweens::rewind(&game_object()); }

// The casts turn pointers to Tween members into pointers to members of T, which the binder of a
// derived type takes. Each operation name is bound with and without an id. The template is defined
// in this source file, so the types that use it are bound here as well.
template <class T>
void Tween::bind_timing(Bind<T>& b) {
    using None = void (T::*)();
    using Text = void (T::*)(const std::string&);
    b.field("id", &Tween::id)
        .field("duration", &Tween::duration)
        .field("delay", &Tween::delay)
        .field("ease", &Tween::ease,
               {{"linear", int(Ease::Linear)},
                {"inQuad", int(Ease::InQuad)},
                {"outQuad", int(Ease::OutQuad)},
                {"inOutQuad", int(Ease::InOutQuad)}})
        .field("loops", &Tween::loops)
        .field("loopType", &Tween::loop_type, {{"restart", int(LoopType::Restart)}, {"yoyo", int(LoopType::Yoyo)}})
        .field("sound", &Tween::sound)
        .op("play", static_cast<None>(&Tween::op_play))
        .op("play", static_cast<Text>(&Tween::op_play_id))
        .op("playBackwards", static_cast<None>(&Tween::op_play_backwards))
        .op("playBackwards", static_cast<Text>(&Tween::op_play_backwards_id))
        .op("rewind", static_cast<None>(&Tween::op_rewind));
}

void TweenAnimation::bind(Bind<TweenAnimation>& b) {
    bind_timing(b);
    b.field("property", &TweenAnimation::property,
            {{"position", int(Property::Position)},
             {"rotation", int(Property::Rotation)},
             {"scale", int(Property::Scale)},
             {"anchoredPosition", int(Property::AnchoredPosition)},
             {"alpha", int(Property::Alpha)}})
        .field("from", &TweenAnimation::from)
        .field("to", &TweenAnimation::to);
}
FD_REGISTER(TweenAnimation);

void TextTyping::bind(Bind<TextTyping>& b) {
    bind_timing(b);
    b.field("endText", &TextTyping::end_text).op("setEndText", &TextTyping::set_end_text);
}
FD_REGISTER(TextTyping);

}  // namespace fd
