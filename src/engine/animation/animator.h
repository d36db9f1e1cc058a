// Animators and the animation sets (controllers) they play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"

namespace fd {

// assets/animations/*.yaml:  { name: mother_walk, clips: [idle, walk, run] }
// The first clip is the state a set starts in.
class AnimationSet : public Asset {
public:
    std::string name;
    std::vector<std::string> clips;

    static std::shared_ptr<AnimationSet> load(const std::string& file, std::string& error);
};

// Plays an animation set on its object. Enabling and disabling the component is the
// animator's on/off switch (faders are stopped that way).
class Animator : public Component {
public:
    AssetPtr<AnimationSet> controller;

    // Gives the animator another set; it starts again from the set's first clip.
    void set_controller(AssetPtr<AnimationSet> set);
    // The clip playing now: the set's first; empty without a set.
    const std::string& current_clip() const;
    // Scaled seconds since the set started or the animator was last enabled.
    float state_time() const;

    void on_enable() override;
    static void bind(Bind<Animator>& b);

private:
    double started_at_ = 0;
};

}  // namespace fd
