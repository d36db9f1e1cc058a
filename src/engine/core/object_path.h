// Object paths ("House/Kitchen/Fridge"): the one walker behind scene files, cut-scenes,
// scenario scripts and tests.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fd {

class GameObject;

// Where a walk stopped: the part that named no object, or more than one.
struct PathMiss {
    std::string part;
    std::string parent;  // the path above `part`; empty at the top
    int matches = 0;     // 0, or how many siblings share the name

    // `path "A/B" names nothing: no object "B" under "A"`, or `... is ambiguous: ...`;
    // `top` ends the line when the first part failed (" at the top of the scene").
    std::string describe(std::string_view path, std::string_view top = " at the top of the scene") const;
};

// Walks `path` from the top, one name a level; each level must hold exactly one node of
// that name. `children(parent, visit)` calls `visit(node, name)` for each child of
// `parent`, or for each node at the top when `parent` is null.
template <class Node, class Children>
Node* walk_path(std::string_view path, Children&& children, PathMiss& miss) {
    const Node* at = nullptr;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        Node* match = nullptr;
        int count = 0;
        children(at, [&](Node* node, std::string_view name) {
            if (name != part) return;
            match = node;
            ++count;
        });
        if (count != 1) {
            miss.part = part;
            miss.parent = path.substr(0, start ? start - 1 : 0);
            miss.matches = count;
            return nullptr;
        }
        if (end == path.size()) return match;
        at = match;
        start = end + 1;
    }
}

// A path among live objects whose top is the roots of `scenes`, in that order.
GameObject* find_object(std::string_view path, std::initializer_list<int> scenes, PathMiss& miss);

}  // namespace fd
