// OpenGL 3.3 drawing of the 3D view: the sun's shadow map, flat-shaded meshes lit by
// the sun (the moon at night), the ambient light and the nearest lamps, distance fog,
// and the sky with its stars and moon at night.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/frontend/room_sight.h"
#include "app/frontend/scene_view.h"
#include "engine/physics/physics.h"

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

// How far the sky has darkened into night, 0 (day) to 1, from its "_Exposure": lamps
// that shine only at night, the stars and the moon come with it.
float night_of(const Material* sky);

// Up to kMaxLights of the lamps that light the view, nearest first: those that shine
// now (a night-only lamp by `night`) and whose reach is in the frustum. Reuses `out`
// (indices into `lights`).
constexpr int kMaxLights = 4;
void pick_lights(const std::vector<LightDraw>& lights, const Mat4& view_proj, Vec3 eye, float night,
                 std::vector<int>& out);

// What the last frame cost the driver.
struct FrameStats {
    int draw_calls = 0;         // the view's own, sky and see-through meshes included
    int shadow_draw_calls = 0;  // into the sun's shadow map (the still world's only when it changed)
    size_t triangles = 0;       // drawn in the view
    int batches = 0;            // merged groups of still meshes, one per material and patch
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    // Needs a current OpenGL 3.3 core context. False with the reason when a shader
    // does not build.
    bool init(std::string& error);
    void shutdown();
    void draw(const SceneSnapshot& scene, int width, int height);
    // A frame in which the world does not show (the UI covers the window): nothing is
    // drawn, but its draws are merged and put on the card as far as the frame's time for
    // merging allows, so that the first frames it shows in do not stall on them.
    void prepare(const SceneSnapshot& scene);
    const FrameStats& stats() const { return stats_; }

    // The world is drawn at this share of the window's width and height (kLowestScale
    // to 1) and stretched over it; at 1 it is drawn straight into the window.
    static constexpr float kLowestScale = 0.5f;
    // Where every pixel's work counts (a software rasteriser, unless the picture must be
    // the best): the sun's shadow is one unfiltered tap from a map of a quarter of the
    // texels and a mesh takes at most kSoftwareLamps lamps.
    static constexpr int kSoftwareLamps = 2;
    bool software() const { return software_; }
    void set_economies(bool on);
    void set_scale(float s);
    float scale() const { return scale_; }

    // Which of scene.meshes covers each pixel of the view (-1: sky or see-through),
    // rows bottom first, drawn off screen without lights: a check of what a view shows.
    void draw_ids(const SceneSnapshot& scene, int width, int height, std::vector<int32_t>& out);

    // The scene from its view drawn once into a texture of its own (no shadows: the kept
    // shadow map belongs to the window's view), for a picture in the UI; 0 when the
    // driver cannot. The caller owns the texture (glDeleteTextures).
    unsigned draw_picture(const SceneSnapshot& scene, int width, int height);

private:
    struct GpuMesh;
    struct Track;
    struct Batch;

public:
    struct Chunk;  // a part of a merged mesh
    // Texels [x0, x1) x [y0, y1) of the shadow map; empty when x0 >= x1.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        void add(const TexelRect& r) {
            if (r.empty()) return;
            if (empty()) {
                *this = r;
                return;
            }
            x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
        }
    };

private:
    GpuMesh& upload(const std::shared_ptr<const Mesh>& mesh);
    void forget_unused();
    void sort_and_batch(const SceneSnapshot& scene);
    void batch_draws(const SceneSnapshot& scene);  // in the sorted order
    size_t group_end(const SceneSnapshot& scene, size_t first) const;  // past the draws sharing a batch
    void rebuild(Batch& b, const SceneSnapshot& scene, size_t first, size_t last);
    void draw_shadow_map(const SceneSnapshot& scene, const Mat4& light_vp, Vec3 light_dir, const Mat4& view_vp);
    void draw_opaque(const SceneSnapshot& scene, const Mat4& vp, Vec3 eye);
    void draw_transparent(const SceneSnapshot& scene, const Mat4& vp);
    void draw_placed(const GpuMesh& g, const Mat4& model);  // one mesh in the view's program
    void draw_sky(const Mat4& view, const Mat4& proj, float night);
    bool ensure_shadow_map();
    void release_shadow_maps();
    bool begin_target(int width, int height);  // false: drawn straight into the window
    void end_target(int width, int height);
    void make_sky();
    void make_stars();

    struct MeshProgram {
        unsigned id = 0;
        int vp = -1, model = -1, normal = -1, color = -1, glow = -1, ambient = -1, sun_dir = -1, sun_color = -1,
            eye = -1, fog = -1, fog_color = -1, shadow_vp = -1, shadow = -1, light_pos = -1,
            light_color = -1, light_range = -1;
        // What it was last given this frame: a program keeps its uniforms.
        uint32_t set_lamps = ~0u;
        Color set_color{-1, -1, -1, -1};
        float set_glow = -1;
    };
    struct SkyProgram {
        unsigned id = 0;
        int sky_vp = -1, zenith = -1, horizon = -1, ground = -1, night = -1, moon_dir = -1;
    };
    MeshProgram mesh_[kMaxLights + 1][2];  // by the number of lamps, without and with shadows
    SkyProgram sky_[2];    // the sky, the moon over it at night
    MeshProgram* mesh_program_ = nullptr;  // in use
    int shadows_ = 0;                      // this frame's: 1 with the sun's shadows
    // This frame's lamps, those picked: where, how far they reach, the light they give now.
    struct Lamp {
        Vec3 at;
        float reach = 0;
        Color light;
    };
    Lamp lamps_[kMaxLights];
    // The picked lamps whose light reaches into a world box, as bits.
    uint32_t lamps_reaching(const Bounds& box) const;
    // The program for those lamps, given a material's colour and glow.
    void use(uint32_t lamps, Color color, float glow);
    unsigned depth_program_ = 0, id_program_ = 0;
    unsigned sky_vao_ = 0, moon_vao_ = 0, moon_vbo_ = 0;
    unsigned star_program_ = 0, star_vao_ = 0, star_vbo_ = 0;
    int u_star_vp_ = -1, u_star_night_ = -1;
    int u_depth_mvp_ = -1, u_id_mvp_ = -1, u_id_color_ = -1;
    unsigned shadow_fbo_ = 0, shadow_tex_ = 0;  // this frame's sun shadows
    unsigned still_fbo_ = 0, still_tex_ = 0;    // the still world's, kept while nothing there changes
    int shadow_size_ = 0;                       // texels across both, as they were made
    bool still_valid_ = false;
    TexelRect frame_dirty_;            // where the frame's map differs from the still one
    std::vector<uint32_t> casting_;    // this frame's movers that cast, reused
    uint64_t still_signature_ = 0, batch_version_ = 0;
    Mat4 still_light_vp_;
    static bool software_rasteriser();
    bool software_ = false, economies_ = false;
    float scale_ = 1;
    // A colour and depth picture drawn off screen, made again only when its size changes.
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0;
        bool ensure(int width, int height);  // bound on return
        void release();
    };
    Target target_;  // the scaled picture
    Target ids_;     // object ids, for the screenshot's shares

    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<uint64_t, Track> tracks_;  // by object: how long its draw stood still
    struct GroupKey {
        const Material* material;
        uint64_t cell;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupHash {
        size_t operator()(const GroupKey& k) const {
            return std::hash<const void*>()(k.material) ^ std::hash<uint64_t>()(k.cell) * 31;
        }
    };
    std::unordered_map<GroupKey, std::unique_ptr<Batch>, GroupHash> batches_;
    // Per frame, reused: draw order (by material, then mesh), which draws a batch holds.
    std::vector<uint32_t> order_;
    std::vector<uint64_t> cells_;  // each draw's patch of ground
    struct SortKey {
        const Material* material;
        const Mesh* mesh;
        uint64_t object, cell;
        bool operator==(const SortKey&) const = default;
    };
    std::vector<SortKey> sort_keys_;  // each draw's, as last sorted
    std::vector<uint8_t> batched_;
    std::vector<uint8_t> still_;  // each draw's: kept its mesh and matrix long enough
    std::vector<std::pair<uint64_t, unsigned>> keys_;
    std::vector<Batch*> frame_batches_;
    // This frame's merged parts in view, in the order they are drawn.
    struct ChunkInView {
        float distance, batch_distance;  // from the eye: its own, its batch's nearest part's
        const Batch* batch;
        const Chunk* chunk;
        Color color;
        uint32_t lamps;
    };
    std::vector<ChunkInView> chunks_in_view_;
    std::vector<int> picked_;
    RoomSight sight_;  // this frame's
    FrameStats stats_;
    unsigned frames_ = 0;
    float night_ = 0;  // this frame's
    bool picture_ = false;  // drawing a picture for the UI, not the window's frame
    unsigned picture_fbo_ = 0;
    bool has_transparent_ = false;
};

}  // namespace fd::frontend
