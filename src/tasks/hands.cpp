// Taking and putting down the one carried thing.
#include "tasks/hands.h"

#include "engine/animation/tween.h"
#include "engine/ui/navhud.h"
#include "level/level_director.h"

using namespace fd;

namespace {

// The player's member holds what it carries in both hands: the level director's set 1
// (which also hides the sprint control), and set 0 again once the hands are empty.
void carry_pose(const GameObject& carrier, bool full) {
    LevelDirector* director = LevelDirector::instance.get();
    if (director && NavHud::player().get() == &carrier) director->change_current_anim_player(full ? 1 : 0);
}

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
    carry_pose(game_object(), true);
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
    carry_pose(game_object(), false);
    pop(*thing);
    return thing;
}

void Hands::bind(Bind<Hands>& b) {
    b.field("anchor", &Hands::anchor).field("carryOffset", &Hands::carry_offset);
}

FD_REGISTER(Hands);
