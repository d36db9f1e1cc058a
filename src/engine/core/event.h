// Scene events: ordered lists of bindings (target, component type, operation, argument).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/world.h"

namespace fd {

class Asset;

enum class ArgKind { None, Bool, Int, Float, String, Object, Asset };
const char* arg_kind_name(ArgKind k);

using Arg = std::variant<std::monostate, bool, int32_t, float, std::string, ObjectId,
                         std::shared_ptr<Asset>>;

struct Binding {
    ObjectId target;
    const TypeInfo* type = nullptr;
    const OpInfo* op = nullptr;
    Arg arg;
};

class SceneEvent {
public:
    std::vector<Binding> bindings;
    // Calls each binding in order; a missing target or component is skipped and a
    // failing call is logged, so one broken binding does not stop the rest.
    void raise() const;
    bool empty() const { return bindings.empty(); }
};

Component* component_of(ComponentId id);

}  // namespace fd
