// OpenGL 3.3 drawing of the 3D view: the sky from the skybox material, and meshes lit
// by one directional light and the scene's ambient light.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "app/frontend/scene_view.h"

namespace fd {
class Material;
}

namespace fd::frontend {

// The sky's colours as the sky pass draws them: the material's colour towards the
// zenith, a lighter band at the horizon, the ground colour below, all scaled by
// "_Exposure" (0 is a black sky). Without a sky material: a plain dark backdrop.
struct SkyColors {
    Color zenith, horizon, ground;
};
SkyColors sky_colors(const Material* sky);

class Renderer {
public:
    Renderer();
    ~Renderer();
    // Needs a current OpenGL 3.3 core context. False with the reason when a shader
    // does not build.
    bool init(std::string& error);
    void shutdown();
    void draw(const SceneSnapshot& scene, int width, int height);

private:
    struct GpuMesh;
    GpuMesh& upload(const std::shared_ptr<const Mesh>& mesh);
    void forget_dead_meshes();
    void draw_meshes(const SceneSnapshot& scene, const Mat4& vp, bool transparent);

    unsigned mesh_program_ = 0, sky_program_ = 0, sky_vao_ = 0;
    int u_mvp_ = -1, u_normal_ = -1, u_color_ = -1, u_ambient_ = -1, u_sun_dir_ = -1,
        u_sun_color_ = -1;
    int u_inv_vp_ = -1, u_zenith_ = -1, u_horizon_ = -1, u_ground_ = -1;
    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    unsigned frames_ = 0;
    bool has_transparent_ = false;
};

}  // namespace fd::frontend
