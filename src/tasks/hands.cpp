// Taking and putting down the one carried thing.
#include "tasks/hands.h"

using namespace fd;

bool Hands::take(GameObject& thing) {
    if (full()) return false;
    GameObject* carrier = anchor.get() ? anchor.get() : &game_object();
    thing.set_parent(carrier, false);
    thing.transform().local_position = anchor.get() ? Vec3{} : carry_offset;
    thing.transform().local_rotation = Quat{};
    held_ = GameObjectRef(&thing);
    on_take.raise();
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
    return thing;
}

void Hands::bind(Bind<Hands>& b) {
    b.field("anchor", &Hands::anchor)
        .field("carryOffset", &Hands::carry_offset)
        .field("onTake", &Hands::on_take)
        .field("onPutDown", &Hands::on_put_down);
}

FD_REGISTER(Hands);
