// Animation set assets and the animator component.
#include "engine/animation/animator.h"

#include "engine/core/yaml_read.h"

namespace fd {

FD_REGISTER_ASSET(AnimationSet, "animation set");

std::shared_ptr<AnimationSet> AnimationSet::load(const std::string& file, std::string& error) {
    auto doc = read_yaml_file(file, error);
    if (!doc) return nullptr;
    const YAML::Node& root = *doc;
    if (!root.IsMap()) {
        error = file + ": an animation set is a mapping { name: ..., clips: [...] }";
        return nullptr;
    }
    auto set = std::make_shared<AnimationSet>();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it->first.Scalar();
        YAML::Node v = it->second;  // a copy: the iterator yields a temporary pair
        if (key == "name" && v.IsScalar() && !v.Scalar().empty()) {
            set->name = v.Scalar();
        } else if (key == "clips" && v.IsSequence()) {
            for (const YAML::Node& c : v) {
                if (!c.IsScalar() || c.Scalar().empty()) {
                    error = yaml_where(file, c) + "expected a clip name";
                    return nullptr;
                }
                set->clips.push_back(c.Scalar());
            }
        } else if (key == "name" || key == "clips") {
            error = yaml_where(file, v) + (key == "name" ? "expected a name" : "expected a list of clip names");
            return nullptr;
        } else {
            error = yaml_where(file, it->first) + "unknown key \"" + key + "\" in an animation set (expected name, clips)";
            return nullptr;
        }
    }
    if (set->name.empty()) {
        error = file + ": an animation set needs a \"name\"";
        return nullptr;
    }
    if (set->clips.empty()) {
        error = file + ": animation set \"" + set->name + "\" has no clips";
        return nullptr;
    }
    return set;
}

void Animator::set_controller(AssetPtr<AnimationSet> set) {
    controller = std::move(set);
    started_at_ = world().time().time;
}

const std::string& Animator::current_clip() const {
    static const std::string none;
    return controller && !controller->clips.empty() ? controller->clips.front() : none;
}

float Animator::state_time() const { return float(world().time().time - started_at_); }

void Animator::on_enable() { started_at_ = world().time().time; }

void Animator::bind(Bind<Animator>& b) { b.field("controller", &Animator::controller); }
FD_REGISTER(Animator);

}  // namespace fd
