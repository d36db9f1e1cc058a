// The path guide: the way from the played member (or the car) to the current goal,
// on the navigation mesh on foot and along the roads at the wheel, laid on the floor
// as a trail of dashes and told to the navigation HUD, whose arrow then turns along it.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/walkable_world.h"
#include "engine/render/material.h"

namespace fd {

class NavMarker;

class PathGuide : public Component {
public:
    AssetPtr<Material> material;  // the dashes' colour
    int dashes = 40;              // at most this many laid at once
    float spacing = 0.8f;         // metres between dashes on foot
    float road_spacing = 4.0f;    // metres between dashes on the road
    float repath = 0.25f;         // seconds between new ways on foot

    void awake() override;
    void update() override;
    void on_disable() override;

    // The way as last found, from where the guided one stands; empty without a goal.
    const std::vector<Vec3>& way() const { return way_; }
    float length() const { return length_; }  // along the way, metres
    bool driving() const { return driving_; }
    const WalkableWorld& walkable() const { return walkable_; }

    static void bind(Bind<PathGuide>& b);

private:
    void find_way(Vec3 from, Vec3 goal);
    void follow(Vec3 from);
    void lay_dashes(float dt);
    void hide();

    WalkableWorld walkable_;
    std::vector<Vec3> path_;  // the way as found
    std::vector<Vec3> way_;   // from where the guided one stands on
    std::vector<GameObjectRef> dash_objects_;
    ComponentId goal_marker_{};
    Vec3 goal_at_;
    bool has_way_ = false;
    bool driving_ = false;
    float since_path_ = 0;
    float length_ = 0;
    float phase_ = 0;
    uint64_t mends_ = 0;
    bool prefetched_ = false;  // the tiles round the start asked of the worker
};

}  // namespace fd
