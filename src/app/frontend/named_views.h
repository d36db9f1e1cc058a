// Named camera views of the world (assets/views.yaml): where the frame-time benchmark
// and the screenshot checks look from, and what a person must see there.
#pragma once

#include <string>
#include <vector>

#include "app/frontend/scene_view.h"

namespace fd::frontend {

// assets/views.yaml:
//   views:
//     - name: living_room                  # letters, digits, '_' and '-'
//       level: 0                           # whose light and sky (12-15: night)
//       position: [x, y, z]
//       lookAt: [x, y, z]
//       fov: 60                            # optional, vertical degrees
//       scene: scenes/gameplay.yaml        # optional, beside this file; the gameplay scene by default
//       shows: [Environment/House/Sofa]    # objects a person sees from here
struct NamedView {
    std::string name;
    int level = 0;
    Vec3 position, look_at;
    float fov = 60;
    std::string scene;  // the file's path; empty: the gameplay scene
    std::vector<std::string> shows;
    std::vector<std::string> shows_where;  // "file:line:col: " of each, for messages

    ViewPose pose() const;
};

// Reads and checks the whole file; false with "file:line:col: what" lines in `errors`.
bool load_views(const std::string& file, std::vector<NamedView>& out, std::vector<std::string>& errors);

// The share of the picture (0 to 1) that `object` and everything under it covers, from
// an object-id picture of `scene` (see Renderer::draw_ids, w x h, rows bottom first).
// An object some of whose meshes another object draws merged (their renderers off while
// their objects are active) is measured by its meshes' bounds as the view projects them,
// over whatever is drawn there; `by_bounds` says so.
float picture_share(const std::vector<int32_t>& ids, int w, int h, const SceneSnapshot& scene, ObjectId object,
                    bool& by_bounds);

}  // namespace fd::frontend
