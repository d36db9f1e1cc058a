// The UI's draw data on OpenGL. A software rasteriser pays at every pixel for the texture
// look-up and the blend: most of the HUD is solid panels and buttons that need neither.
#include "app/frontend/hud_draw.h"

#include "app/frontend/render_parts.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

namespace fd::frontend {

namespace {

// Shared by both programs; locations 0 to 2 must match the attribute pointers set in init().
const char* kHudVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

const char* kTexturedFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_color * texture(u_tex, v_uv); }
)";

// The atlas's white texel is 1 in every channel: the colour alone is the same picture.
const char* kSolidFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

unsigned link(const char* fs, std::string& error) {
    const unsigned p = detail::link_program(kHudVs, fs, error);
    if (!p) error = "the HUD's " + error;
    return p;
}

// Three corners on the same white texel give a constant coordinate across the triangle, so the
// texture cannot change its colour. The alphas are ANDed: 0xff, 0xff and 0x80 leave 0x80, which is
// not 0xff, so one see-through corner is enough for blending.
HudFill fill_of(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, ImVec2 white, bool atlas) {
    auto solid = [&](const ImDrawVert& v) { return v.uv.x == white.x && v.uv.y == white.y; };
    if (!atlas || !solid(a) || !solid(b) || !solid(c)) return HudFill::Textured;
    constexpr ImU32 kAlpha = ImU32(0xff) << IM_COL32_A_SHIFT;
    return (a.col & b.col & c.col & kAlpha) == kAlpha ? HudFill::Opaque : HudFill::Blended;
}

}  // namespace

void hud_runs(const ImDrawVert* vertices, const ImDrawIdx* indices, uint32_t first, uint32_t count, ImVec2 white,
              bool atlas, std::vector<HudRun>& out) {
    // Rounds down to whole triangles: a count of 8 uses 6 indices.
    const uint32_t end = first + count / 3 * 3;
    for (uint32_t i = first; i < end; i += 3) {
        const HudFill f = fill_of(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], white, atlas);
        // A run grows just when the last one has the same fill and ends at this index. Opaque,
        // opaque, textured, opaque gives three runs, since joining the last to the first would
        // paint it too early.
        if (!out.empty() && out.back().fill == f && out.back().first + out.back().count == i) out.back().count += 3;
        else out.push_back({f, i, 3});
    }
}

bool HudDraw::init(std::string& error) {
    textured_ = link(kTexturedFs, error);
    // Linked after the first succeeds, so `error` keeps the first failure. A textured program left
    // over when this one fails is released by shutdown().
    solid_ = textured_ ? link(kSolidFs, error) : 0;
    if (!solid_) return false;
    u_textured_proj_ = glGetUniformLocation(textured_, "u_proj");
    u_textured_tex_ = glGetUniformLocation(textured_, "u_tex");
    u_solid_proj_ = glGetUniformLocation(solid_, "u_proj");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the index buffer binding and the attribute pointers made while it
    // is bound, so draw() needs to bind just this object to get them back.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
    // Normalised: the colour's bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

// Handles are zeroed as they are deleted, so this may run twice or after an init() that failed
// partway.
void HudDraw::shutdown() {
    for (unsigned* p : {&textured_, &solid_})
        if (*p) glDeleteProgram(*p), *p = 0;
    if (vao_) glDeleteVertexArrays(1, &vao_), vao_ = 0;
    for (unsigned* b : {&vbo_, &ebo_})
        if (*b) glDeleteBuffers(1, b), *b = 0;
}

void HudDraw::set_state(const ImDrawData& data, int fb_w, int fb_h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fb_w, fb_h);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors: the source's is added whole, so the target's alpha builds up as
    // coverage instead of being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Window pixels, y down, as ImGui lays them out.
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x, t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    // Column by column. For a display at 0, 0 of 800 x 600, x runs from -1 at 0 to 1 at 800, and y
    // from 1 at 0 to -1 at 600, which puts the first row at the top.
    const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                            (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    // Uniforms belong to a program, so both get the matrix. The textured one comes second and
    // stays in use, which draw() counts on when it sets its own record of the program.
    glUseProgram(solid_);
    glUniformMatrix4fv(u_solid_proj_, 1, GL_FALSE, proj);
    glUseProgram(textured_);
    glUniformMatrix4fv(u_textured_proj_, 1, GL_FALSE, proj);
    glUniform1i(u_textured_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
}

// Joins the lists, uploads them if they differ from what the buffers hold, then draws command by
// command in ImGui's order, switching program and blending between runs as their fill asks.
void HudDraw::draw(const ImDrawData& data, int fb_w, int fb_h) {
    if (fb_w <= 0 || fb_h <= 0 || data.TotalVtxCount == 0) return;
    // Every list in one buffer pair; sent again only when something changed.
    staged_vertices_.clear();
    staged_indices_.clear();
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        staged_vertices_.insert(staged_vertices_.end(), list.VtxBuffer.begin(), list.VtxBuffer.end());
        staged_indices_.insert(staged_indices_.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
    }
    // Must come before the index upload, because the element buffer binding used there is the one
    // this vertex array holds.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The sizes are compared first because std::equal, given just the start of the second range,
    // would read past a shorter one.
    const bool same = staged_vertices_.size() == sent_vertices_.size() && staged_indices_.size() == sent_indices_.size() &&
                      std::equal(staged_indices_.begin(), staged_indices_.end(), sent_indices_.begin()) &&
                      std::equal(staged_vertices_.begin(), staged_vertices_.end(), sent_vertices_.begin(),
                                 [](const ImDrawVert& a, const ImDrawVert& b) {
                                     return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x &&
                                            a.uv.y == b.uv.y && a.col == b.col;
                                 });
    if (!same) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staged_vertices_.size() * sizeof(ImDrawVert)), staged_vertices_.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(staged_indices_.size() * sizeof(ImDrawIdx)),
                     staged_indices_.data(), GL_STREAM_DRAW);
        // The swap makes this frame's data the record of what was sent and keeps both allocations
        // for the next frame.
        staged_vertices_.swap(sent_vertices_);
        staged_indices_.swap(sent_indices_);
    }
    set_state(data, fb_w, fb_h);
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    constexpr GLenum kIndex = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // These two mirror the OpenGL state so that it is changed just when a run needs it. They must
    // start out as set_state() and the enable below leave it.
    unsigned program = textured_;
    bool blending = true;
    glEnable(GL_BLEND);
    // Where the current list begins in the joined buffers. After a first list of 100 vertices,
    // index 0 of the second list means vertex 100.
    size_t vertex_base = 0, index_base = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                // The reset request restores the mirrored program and blending as well; otherwise
                // the next run could skip a switch it needs.
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) set_state(data, fb_w, fb_h), program = textured_,
                                                                          blending = true, glEnable(GL_BLEND);
                else cmd.UserCallback(&list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
            // An empty clip shows nothing, and a negative width or height would be an OpenGL error
            // in glScissor.
            if (x1 <= x0 || y1 <= y0) continue;
            // OpenGL measures the scissor box from the bottom: in a window 600 high, a clip from y
            // 100 to 150 starts at 450 and is 50 high.
            glScissor(int(x0), int(float(fb_h) - y1), int(x1 - x0), int(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.TextureId)));
            runs_.clear();
            // Classified from the list's own arrays, so the indices in the runs are relative to
            // this list and get `index_base` added when drawn.
            hud_runs(list.VtxBuffer.Data + cmd.VtxOffset, list.IdxBuffer.Data, cmd.IdxOffset, cmd.ElemCount,
                     white, cmd.TextureId == atlas, runs_);
            for (const HudRun& run : runs_) {
                const unsigned want = run.fill == HudFill::Textured ? textured_ : solid_;
                if (want != program) glUseProgram(program = want);
                const bool blend = run.fill != HudFill::Opaque;
                if (blend != blending) {
                    if (blend) glEnable(GL_BLEND);
                    else glDisable(GL_BLEND);
                    blending = blend;
                }
                // The start is a byte offset into the index buffer: base 150 and first 6 with
                // 2-byte indices give 312. The base vertex is added to each index by OpenGL, so
                // the indices are uploaded unchanged.
                glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(run.count), kIndex,
                                         reinterpret_cast<void*>((index_base + run.first) * sizeof(ImDrawIdx)),
                                         GLint(vertex_base + cmd.VtxOffset));
            }
        }
        // Advanced by the whole list, including what skipped commands would have used, because the
        // upload holds it all.
        vertex_base += size_t(list.VtxBuffer.Size);
        index_base += size_t(list.IdxBuffer.Size);
    }
    // Scissoring left on would also cut later clears and drawing to the last command's rectangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace fd::frontend
