// The sun's shadow map: the still world's kept between frames, what moves drawn over a
// copy of it.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "app/frontend/render_parts.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace fd::frontend {

using namespace detail;

namespace {

constexpr int kShadowSize = 1024;
// Where every texel's work counts: the map's square at half the texels each way, a
// quarter of the texels cleared, drawn and copied (12.5 cm a texel, still finer than the
// world's pixels at the scale such a renderer draws at).
constexpr int kSoftwareShadowSize = 512;
// The shadow map covers a square this many metres across, ahead of the eye.
constexpr float kShadowSpan = 64;
// The box moves in steps this long (whole texels), so that the still world's shadows are
// drawn again only when the eye has gone some way.
constexpr float kShadowStep = 8;
constexpr float kShadowDepth = 150;

// The lowest a shadow falls: below the ground and the floors.
constexpr float kLowestReceiver = -1;

// Where a box's shadow can fall: the box swept along the light down to the lowest receiver.
Bounds shadow_reach(const Bounds& box, Vec3 light_dir) {
    if (light_dir.y >= -1e-3f) return {{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}};
    const Vec3 sweep = light_dir * ((box.max.y - kLowestReceiver) / -light_dir.y);
    Bounds reach = box;
    reach.add({box.min + sweep, box.max + sweep});
    return reach;
}

// The texels of the shadow map a world box covers, with a texel to spare around.
Renderer::TexelRect texels_of(const Mat4& light_vp, const Bounds& b, int size) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z};
        const Vec3 q = light_vp.transform_point(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    auto texel = [&](float ndc) { return (ndc * 0.5f + 0.5f) * float(size); };
    Renderer::TexelRect r;
    r.x0 = std::clamp(int(std::floor(texel(x0))) - 1, 0, size);
    r.y0 = std::clamp(int(std::floor(texel(y0))) - 1, 0, size);
    r.x1 = std::clamp(int(std::ceil(texel(x1))) + 1, 0, size);
    r.y1 = std::clamp(int(std::ceil(texel(y1))) + 1, 0, size);
    return r;
}

// A depth texture of the shadow map's size on a framebuffer of its own; a compared one
// filters 2x2 texels when `filtered`.
bool make_depth_target(unsigned& tex, unsigned& fbo, int size, bool compare, bool filtered) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, compare && filtered ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, compare && filtered ? GL_LINEAR : GL_NEAREST);
    // Beyond the map's square is sunlit.
    const float lit[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

}  // namespace

namespace detail {

// The sun's view: an orthographic box along its direction, centred ahead of the eye and
// moved in whole steps (whole texels too), so that shadow edges stay put while the
// camera moves and the still world's shadows can be kept from frame to frame.
Mat4 light_view_proj(Vec3 dir, Vec3 eye, Vec3 forward) {
    Vec3 f = dir.normalized();
    Vec3 up_hint = std::fabs(f.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Vec3 r = cross(up_hint, f).normalized();
    Vec3 u = cross(f, r);
    const float half = kShadowSpan * 0.5f;
    Vec3 centre = eye + forward * (half * 0.5f);
    float cx = std::round(dot(centre, r) / kShadowStep) * kShadowStep;
    float cy = std::round(dot(centre, u) / kShadowStep) * kShadowStep;
    float cz = std::round(dot(centre, f) / kShadowStep) * kShadowStep;
    Mat4 m;
    m.m[0][0] = r.x / half, m.m[1][0] = r.y / half, m.m[2][0] = r.z / half, m.m[3][0] = -cx / half;
    m.m[0][1] = u.x / half, m.m[1][1] = u.y / half, m.m[2][1] = u.z / half, m.m[3][1] = -cy / half;
    m.m[0][2] = f.x / kShadowDepth, m.m[1][2] = f.y / kShadowDepth, m.m[2][2] = f.z / kShadowDepth,
    m.m[3][2] = -cz / kShadowDepth;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0, m.m[3][3] = 1;
    return m;
}

}  // namespace detail

void Renderer::set_economies(bool on) {
    if (on != economies_) release_shadow_maps();  // made again at the size that goes with it
    economies_ = on;
}

void Renderer::release_shadow_maps() {
    for (unsigned* f : {&shadow_fbo_, &still_fbo_})
        if (*f) glDeleteFramebuffers(1, f), *f = 0;
    for (unsigned* t : {&shadow_tex_, &still_tex_})
        if (*t) glDeleteTextures(1, t), *t = 0;
    still_valid_ = false;
}

bool Renderer::ensure_shadow_map() {
    if (shadow_fbo_) return true;
    shadow_size_ = economies_ ? kSoftwareShadowSize : kShadowSize;
    // A software rasteriser pays for the filter's four texels at every pixel: one there.
    return make_depth_target(shadow_tex_, shadow_fbo_, shadow_size_, true, !economies_) &&
           make_depth_target(still_tex_, still_fbo_, shadow_size_, false, false);
}

// Two maps: the still world's, drawn again only when its batches or the sun's box
// change, and this frame's: a copy of it with what moves drawn on top.
void Renderer::draw_shadow_map(const SceneSnapshot& scene, const Mat4& light_vp, Vec3 light_dir, const Mat4& view_vp) {
    Plane planes[6], seen[6];
    frustum_planes(light_vp, planes);
    frustum_planes(view_vp, seen);
    glUseProgram(depth_program_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    auto casts = [&](uint32_t i) {
        const MeshDraw& d = scene.meshes[i];
        return !batched_[i] && d.casts_shadow && !(d.material && d.material->color.a < 0.999f);
    };
    auto draw_one = [&](const MeshDraw& d, const GpuMesh& g) {
        Mat4 mvp = light_vp * d.model;
        glUniformMatrix4fv(u_depth_mvp_, 1, GL_FALSE, &mvp.m[0][0]);
        g.draw();
        ++stats_.shadow_draw_calls;
    };
    // The still map holds the batches and what keeps still on its own (a lamp's shade).
    uint64_t still = batch_version_;
    for (Batch* b : frame_batches_) still = still * 31 + reinterpret_cast<uintptr_t>(b);
    for (uint32_t i : order_)
        if (still_[i] && casts(i)) {
            // Where it settled counts too: one that moved and stood still again casts anew.
            const uint64_t key = key_of(scene.meshes[i].object);
            still = (still * 31 + key) * 31 + tracks_[key].since;
        }
    const bool same_box = std::equal(&light_vp.m[0][0], &light_vp.m[0][0] + 16, &still_light_vp_.m[0][0]);
    if (!still_valid_ || still != still_signature_ || !same_box) {
        glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(u_depth_mvp_, 1, GL_FALSE, &light_vp.m[0][0]);
        for (Batch* b : frame_batches_)
            if (b && box_in_planes(planes, b->gpu.bounds)) b->draw(planes, stats_.shadow_draw_calls);
        for (uint32_t i : order_) {
            if (!still_[i] || !casts(i)) continue;
            const MeshDraw& d = scene.meshes[i];
            GpuMesh& g = upload(d.mesh);
            if (box_in_planes(planes, world_box(g.bounds, d.model))) draw_one(d, g);
        }
        still_valid_ = true;
        still_signature_ = still;
        still_light_vp_ = light_vp;
        frame_dirty_ = {0, 0, shadow_size_, shadow_size_};  // the frame's map is all to copy again
    }
    // What moves, and the texels it covers in the map.
    casting_.clear();
    TexelRect now;
    for (uint32_t i : order_) {
        if (still_[i] || !casts(i)) continue;
        const MeshDraw& d = scene.meshes[i];
        GpuMesh& g = upload(d.mesh);
        const Bounds box = world_box(g.bounds, d.model), reach = shadow_reach(box, light_dir);
        // A thing whose shadow falls out of view, or only where walls hide it from the eye
        // (a sleeper in a room, seen from the street), changes nothing seen.
        if (!box_in_planes(planes, box) || !box_in_planes(seen, reach) || sight_.hides_shadow(box, reach)) continue;
        casting_.push_back(i);
        now.add(texels_of(light_vp, box, shadow_size_));
    }
    // The frame's map is the still one but where last frame's movers were: those texels
    // and this frame's are copied back before the movers are drawn again.
    TexelRect copy = frame_dirty_;
    copy.add(now);
    if (!copy.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo_);
        glBlitFramebuffer(copy.x0, copy.y0, copy.x1, copy.y1, copy.x0, copy.y0, copy.x1, copy.y1, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (!casting_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        for (uint32_t i : casting_) draw_one(scene.meshes[i], upload(scene.meshes[i].mesh));
    }
    frame_dirty_ = now;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace fd::frontend
