// One frame of the 3D view: the passes in order (shadows, the opaque world nearest first,
// the sky where nothing stands, see-through meshes), the lamps each draw takes, and the
// object-id pass.
#include "app/frontend/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/frontend/render_parts.h"
#include "engine/render/highlight.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace fd::frontend {

using namespace detail;

namespace {


// Normal matrix: the inverse transpose of the model matrix's upper 3x3.
void normal_matrix(const Mat4& model, float out[9]) {
    Mat4 it = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.m[c][r];
}
constexpr float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const Mat4 kIdentity4;
// A merged part wider than this (square metres) is drawn after the rest.
constexpr float kGroundArea = 900;

// Outward faces wind clockwise on screen: the world and the view are left-handed.
constexpr GLenum kFrontFace = GL_CW;

// The view's far plane no farther than the fog's end: what stands beyond would be fog
// colour through and through, as the sky behind it is at the horizon.
ViewPose within_fog(ViewPose v) {
    const RenderSettings::Fog fog = RenderSettings::fog();
    v.far_clip = std::min(v.far_clip, std::max(fog.end, fog.start + 1));
    return v;
}

}  // namespace

void pick_lights(const std::vector<LightDraw>& lights, const Mat4& view_proj, Vec3 eye, float night,
                 std::vector<int>& out) {
    out.clear();
    Plane planes[6];
    frustum_planes(view_proj, planes);
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightDraw& l = lights[i];
        float strength = l.intensity * (l.night_only ? night : 1.0f);
        if (strength < 0.01f || l.range <= 0.01f) continue;
        Vec3 reach{l.range, l.range, l.range};
        if (!box_in_planes(planes, {l.position - reach, l.position + reach})) continue;
        out.push_back(int(i));
    }
    auto nearness = [&](int i) { return (lights[size_t(i)].position - eye).length() - lights[size_t(i)].range; };
    size_t keep = std::min(out.size(), size_t(kMaxLights));
    std::partial_sort(out.begin(), out.begin() + std::ptrdiff_t(keep), out.end(),
                      [&](int a, int b) { return nearness(a) < nearness(b); });
    out.resize(keep);
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::shutdown() {
    meshes_.clear();
    batches_.clear();
    tracks_.clear();
    for (unsigned* a : {&star_vao_, &sky_vao_, &moon_vao_})
        if (*a) glDeleteVertexArrays(1, a), *a = 0;
    for (unsigned* b : {&star_vbo_, &moon_vbo_})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (auto& lamps : mesh_)
        for (MeshProgram& m : lamps)
            if (m.id) glDeleteProgram(m.id), m.id = 0;
    for (unsigned* p : {&sky_[0].id, &sky_[1].id, &star_program_, &depth_program_, &id_program_})
        if (*p) glDeleteProgram(*p), *p = 0;
    release_shadow_maps();
    target_.release();
    ids_.release();
}

void Renderer::draw_opaque(const SceneSnapshot& scene, const Mat4& vp, Vec3 eye) {
    Plane planes[6];
    frustum_planes(vp, planes);
    has_transparent_ = false;
    chunks_in_view_.clear();
    size_t group = 0;
    for (size_t first = 0; first < order_.size(); ++group) {
        const size_t last = group_end(scene, first);
        const Material* m = scene.meshes[order_[first]].material;
        Color c = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
        if (c.a < 0.999f) {
            has_transparent_ = has_transparent_ || c.a > 0;
            first = last;
            continue;
        }
        // What moves is drawn first, each on its own; the merged still world after it.
        for (size_t k = first; k < last; ++k) {
            uint32_t i = order_[k];
            if (batched_[i]) continue;
            const MeshDraw& d = scene.meshes[i];
            if (d.opacity < 0.999f) {  // a figure fading: drawn with the see-through ones
                has_transparent_ = has_transparent_ || d.opacity > 0;
                continue;
            }
            GpuMesh& g = upload(d.mesh);
            const Bounds box = world_box(g.bounds, d.model);
            if (!box_in_planes(planes, box) || sight_.hides(box)) continue;
            const float glow = d.glow == MeshDraw::Glow::None ? 0 : d.glow == MeshDraw::Glow::Always ? 1 : night_;
            use(lamps_reaching(box), d.flash > 0 ? Highlight::lit(c, d.flash) : c, std::max(glow, d.flash));
            draw_placed(g, d.model);
        }
        if (const Batch* b = frame_batches_[group]; b && box_in_planes(planes, b->gpu.bounds)) {
            const size_t batch_first = chunks_in_view_.size();
            for (const Chunk& chunk : b->chunks) {
                if (!box_in_planes(planes, chunk.box) || sight_.hides(chunk.box)) continue;
                const Bounds& box = chunk.box;
                // A part wider than a patch is a few great triangles (the ground) that the
                // rest stands on: it comes last.
                const Vec3 across = box.max - box.min;
                const bool ground = across.x * across.z > kGroundArea;
                chunks_in_view_.push_back({(box.nearest(eye) - eye).length() + (ground ? 1e9f : 0), 0, b, &chunk, c,
                                           lamps_reaching(box)});
            }
            float nearest = 1e30f;
            for (size_t k = batch_first; k < chunks_in_view_.size(); ++k)
                nearest = std::min(nearest, chunks_in_view_[k].distance);
            for (size_t k = batch_first; k < chunks_in_view_.size(); ++k) chunks_in_view_[k].batch_distance = nearest;
        }
        first = last;
    }
    // The batch with the nearest part first, so that what stands in front hides what is
    // behind before it is shaded (the software renderer skips hidden pixels); a batch's
    // parts in their own order, neighbours with the same lamps in one call.
    std::sort(chunks_in_view_.begin(), chunks_in_view_.end(), [](const ChunkInView& a, const ChunkInView& b) {
        if (a.batch_distance != b.batch_distance) return a.batch_distance < b.batch_distance;
        if (a.batch != b.batch) return std::less<>()(a.batch, b.batch);
        return a.chunk->first < b.chunk->first;
    });
    for (size_t k = 0; k < chunks_in_view_.size();) {
        const ChunkInView& v = chunks_in_view_[k];
        uint32_t count = v.chunk->count;
        size_t next = k + 1;
        while (next < chunks_in_view_.size() && chunks_in_view_[next].batch == v.batch &&
               chunks_in_view_[next].lamps == v.lamps && chunks_in_view_[next].chunk->first == v.chunk->first + count)
            count += chunks_in_view_[next++].chunk->count;
        use(v.lamps, v.color, 0);
        glUniformMatrix4fv(mesh_program_->model, 1, GL_FALSE, &kIdentity4.m[0][0]);
        glUniformMatrix3fv(mesh_program_->normal, 1, GL_FALSE, kIdentity3);
        glBindVertexArray(v.batch->gpu.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(v.chunk->first) * sizeof(uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += count / 3;
        k = next;
    }
}

void Renderer::draw_transparent(const SceneSnapshot& scene, const Mat4& vp) {
    Plane planes[6];
    frustum_planes(vp, planes);
    for (uint32_t i : order_) {
        const MeshDraw& d = scene.meshes[i];
        Color c = d.material ? d.material->color : Color{0.8f, 0.8f, 0.8f, 1};
        c.a *= d.opacity;
        if (c.a >= 0.999f || c.a <= 0) continue;
        GpuMesh& g = upload(d.mesh);
        const Bounds box = world_box(g.bounds, d.model);
        if (!box_in_planes(planes, box) || sight_.hides(box)) continue;
        use(lamps_reaching(box), c, 0);
        draw_placed(g, d.model);
    }
}

uint32_t Renderer::lamps_reaching(const Bounds& box) const {
    uint32_t bits = 0;
    int left = economies_ ? kSoftwareLamps : kMaxLights;
    // Nearest first: with fewer allowed, the farthest go.
    for (size_t k = 0; k < picked_.size() && left > 0; ++k)
        if ((box.nearest(lamps_[k].at) - lamps_[k].at).length() < lamps_[k].reach) bits |= 1u << k, --left;
    return bits;
}

void Renderer::use(uint32_t lamps, Color c, float glow) {
    MeshProgram& m = mesh_[std::popcount(lamps)][shadows_];
    if (&m != mesh_program_) {
        glUseProgram(m.id);
        mesh_program_ = &m;
    }
    if (m.set_lamps != lamps) {
        float pos[3 * kMaxLights], col[3 * kMaxLights], range[kMaxLights];
        int n = 0;
        for (int k = 0; k < kMaxLights; ++k) {
            if (!(lamps >> k & 1)) continue;
            const Lamp& l = lamps_[k];
            pos[3 * n] = l.at.x, pos[3 * n + 1] = l.at.y, pos[3 * n + 2] = l.at.z;
            col[3 * n] = l.light.r, col[3 * n + 1] = l.light.g, col[3 * n + 2] = l.light.b;
            range[n++] = 1.0f / l.reach;
        }
        if (n) {
            glUniform3fv(m.light_pos, n, pos);
            glUniform3fv(m.light_color, n, col);
            glUniform1fv(m.light_range, n, range);
        }
        m.set_lamps = lamps;
    }
    if (c.r != m.set_color.r || c.g != m.set_color.g || c.b != m.set_color.b || c.a != m.set_color.a) {
        glUniform4f(m.color, c.r, c.g, c.b, c.a);
        m.set_color = c;
    }
    if (glow != m.set_glow) {
        glUniform1f(m.glow, glow);
        m.set_glow = glow;
    }
}

void Renderer::draw_placed(const GpuMesh& g, const Mat4& model) {
    glUniformMatrix4fv(mesh_program_->model, 1, GL_FALSE, &model.m[0][0]);
    float nm[9];
    normal_matrix(model, nm);
    glUniformMatrix3fv(mesh_program_->normal, 1, GL_FALSE, nm);
    const bool mirrored = mirrors(model);
    if (mirrored) glFrontFace(kFrontFace == GL_CW ? GL_CCW : GL_CW);
    g.draw();
    if (mirrored) glFrontFace(kFrontFace);
    ++stats_.draw_calls;
    stats_.triangles += size_t(g.count) / 3;
}

unsigned Renderer::draw_picture(const SceneSnapshot& scene, int width, int height) {
    GLuint fbo = 0, tex = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &tex);
    glGenRenderbuffers(1, &depth);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        picture_ = true, picture_fbo_ = fbo;
        draw(scene, width, height);
        picture_ = false, picture_fbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    if (!ok) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

void Renderer::prepare(const SceneSnapshot& scene) {
    ++frames_;
    if (frames_ % 300 == 0) forget_unused();
    stats_ = {};
    sort_and_batch(scene);
    // What will be drawn on its own; a still, opaque draw that waits for its batch will be merged.
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const MeshDraw& d = scene.meshes[i];
        const bool mergeable = (!d.material || d.material->color.a >= 0.999f) && d.glow == MeshDraw::Glow::None && d.flash == 0;
        if (!(still_[i] && mergeable)) upload(d.mesh);
    }
}

void Renderer::draw(const SceneSnapshot& scene, int width, int height) {
    ++frames_;
    if (frames_ % 300 == 0) forget_unused();
    stats_ = {};
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // A face takes its light from its first corner (see the mesh shader): a quad's two
    // triangles share that one, so a round shape is lit in even facets, not in the
    // zigzag steps of each triangle's last corner (a face banded dark like a beard).
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Mat4 view = view_matrix(scene.view);
    Mat4 proj = projection_matrix(within_fog(scene.view), aspect);
    Mat4 vp = proj * view;
    Vec3 eye = scene.view.position, forward = scene.view.rotation * Vec3{0, 0, 1};

    const Material* sky_material = RenderSettings::skybox().get();
    const float night = night_ = night_of(sky_material);
    // The key light: the sun by day, the moon once night has mostly fallen.
    const Vec3 key_dir = night < 0.5f ? kSunDir : kMoonDir;
    const Color key = mixed(kSunColor, kMoonColor, night);

    sort_and_batch(scene);
    stats_.batches = int(std::count_if(frame_batches_.begin(), frame_batches_.end(), [](Batch* b) { return b; }));
    Mat4 light_vp = light_view_proj(key_dir, eye, forward);
    sight_.look(scene.rooms, scene.openings, eye);
    // The moon is too faint to cast shadows worth their cost.
    bool shadows = night < 0.5f && !picture_ && ensure_shadow_map();
    if (shadows) {
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        draw_shadow_map(scene, light_vp, key_dir, vp);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    const bool scaled = begin_target(width, height);
    // Every pixel gets a mesh or the sky: only depth needs clearing.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    pick_lights(scene.lights, vp, eye, night, picked_);
    for (size_t k = 0; k < picked_.size(); ++k) {
        const LightDraw& l = scene.lights[size_t(picked_[k])];
        const float s = l.intensity * (l.night_only ? night : 1.0f);
        lamps_[k] = {l.position, l.range, {l.color.r * s, l.color.g * s, l.color.b * s, 1}};
    }
    // Each draw takes the program for the lamps that reach it: every one gets the frame's own.
    shadows_ = shadows ? 1 : 0;
    Color amb = RenderSettings::ambient_light();
    SkyColors sky = sky_colors(sky_material);
    Color fog_color = mixed(sky.horizon, kNightHorizon, night);
    RenderSettings::Fog fog = RenderSettings::fog();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    for (auto& lamps : mesh_) {
        MeshProgram& m = lamps[shadows_];
        glUseProgram(m.id);
        glUniformMatrix4fv(m.vp, 1, GL_FALSE, &vp.m[0][0]);
        set_color(m.ambient, amb);
        glUniform3f(m.sun_dir, key_dir.x, key_dir.y, key_dir.z);
        set_color(m.sun_color, key);
        glUniform3f(m.eye, eye.x, eye.y, eye.z);
        glUniform2f(m.fog, fog.start, std::max(fog.end, fog.start + 1));
        set_color(m.fog_color, fog_color);
        glUniformMatrix4fv(m.shadow_vp, 1, GL_FALSE, &light_vp.m[0][0]);
        glUniform1i(m.shadow, 0);
        m.set_lamps = ~0u;
        m.set_color = {-1, -1, -1, -1};
        m.set_glow = -1;
        mesh_program_ = &m;
    }
    // Every shape is closed and wound outwards, the ground seen only from above: faces
    // turned away are left out before they are rasterised.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(kFrontFace);
    draw_opaque(scene, vp, eye);
    glDisable(GL_CULL_FACE);

    // The sky at the far plane, only where no mesh stands: each pixel is shaded once.
    glDepthMask(GL_FALSE);
    draw_sky(view, proj, night);

    // See-through materials over both.
    if (has_transparent_) {
        glUseProgram(mesh_program_->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_transparent(scene, vp);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (scaled) end_target(width, height);
}

void Renderer::set_scale(float s) { scale_ = std::clamp(s, kLowestScale, 1.0f); }

bool Renderer::begin_target(int width, int height) {
    if (picture_) {  // a picture is drawn at its own size into its own target
        glBindFramebuffer(GL_FRAMEBUFFER, picture_fbo_);
        glViewport(0, 0, width, height);
        return false;
    }
    const int w = std::max(1, int(std::lround(float(width) * scale_))),
              h = std::max(1, int(std::lround(float(height) * scale_)));
    if (scale_ >= 1 || !target_.ensure(w, h)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, w, h);
    return true;
}

// Stretched over the window, the HUD drawn over it at full size. Nearest texels, not a
// filter: a software rasteriser's filtered stretch of the whole window cost more than the
// pixels the scale saved (at 75 % the frame took longer than at full size).
void Renderer::end_target(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, target_.w, target_.h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::Target::ensure(int width, int height) {
    if (fbo && w == width && h == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        return true;
    }
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    w = width, h = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Renderer::Target::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    for (unsigned* r : {&color, &depth})
        if (*r) glDeleteRenderbuffers(1, r);
    *this = {};
}

void Renderer::draw_ids(const SceneSnapshot& scene, int width, int height, std::vector<int32_t>& out) {
    ids_.ensure(width, height);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Mat4 vp = projection_matrix(within_fog(scene.view), aspect) * view_matrix(scene.view);
    glUseProgram(id_program_);
    // What the walls of rooms hide is left out, as in the picture.
    sight_.look(scene.rooms, scene.openings, scene.view.position);
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const MeshDraw& d = scene.meshes[i];
        if ((d.material && d.material->color.a < 0.999f) || d.opacity < 0.999f) continue;
        if (sight_.hides(world_box(d.mesh->bounds(), d.model))) continue;
        // The draw's index plus one in 24 bits of colour: zero stays the sky.
        auto id = uint32_t(i + 1);
        glUniform4f(u_id_color_, float(id & 0xff) / 255.0f, float((id >> 8) & 0xff) / 255.0f,
                    float((id >> 16) & 0xff) / 255.0f, 1);
        Mat4 mvp = vp * d.model;
        glUniformMatrix4fv(u_id_mvp_, 1, GL_FALSE, &mvp.m[0][0]);
        upload(d.mesh).draw();
    }
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    out.resize(size_t(width) * size_t(height));
    for (size_t p = 0; p < out.size(); ++p)
        out[p] = int32_t(px[p * 4] | px[p * 4 + 1] << 8 | px[p * 4 + 2] << 16) - 1;
}

}  // namespace fd::frontend
