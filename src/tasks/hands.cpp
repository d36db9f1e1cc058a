// Taking and putting down the one carried thing.
#include "tasks/hands.h"

#include "engine/animation/tween.h"

using namespace fd;

namespace {

// A short swell of the thing as it is taken or put, so the hands' work shows: its own
// scale tween, made the first time, from a little larger back to its size.
void pop(GameObject& thing) {
    TweenAnimation* tween = nullptr;
    for (const auto& c : thing.components())
        if (auto* t = dynamic_cast<TweenAnimation*>(c.get()); t && t->id == "handsPop") tween = t;
    if (!tween) {
        tween = thing.add_component<TweenAnimation>();
        tween->id = "handsPop";
        tween->property = TweenAnimation::Property::Scale;
        tween->to = thing.transform().local_scale;
        tween->from = tween->to * 1.2f;
        tween->duration = 0.2f;
        tween->ease = Ease::OutQuad;
    }
    tween->rewind();
    tween->play();
}

}  // namespace

bool Hands::take(GameObject& thing) {
    if (full()) return false;
    GameObject* carrier = anchor.get() ? anchor.get() : &game_object();
    thing.set_parent(carrier, false);
    thing.transform().local_position = anchor.get() ? Vec3{} : carry_offset;
    thing.transform().local_rotation = Quat{};
    held_ = GameObjectRef(&thing);
    on_take.raise();
    pop(thing);
    return true;
}

GameObject* Hands::put_at(GameObject& place) {
    GameObject* thing = holding();
    if (!thing) return nullptr;
    thing->set_parent(&place, false);
    thing->transform().local_position = Vec3{};
    thing->transform().local_rotation = Quat{};
    held_ = GameObjectRef();
    on_put_down.raise();
    pop(*thing);
    return thing;
}

void Hands::bind(Bind<Hands>& b) {
    b.field("anchor", &Hands::anchor)
        .field("carryOffset", &Hands::carry_offset)
        .field("onTake", &Hands::on_take)
        .field("onPutDown", &Hands::on_put_down);
}

FD_REGISTER(Hands);
