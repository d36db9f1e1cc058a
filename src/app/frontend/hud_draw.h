// Draws the UI's ImGui draw data: solid shapes without the font texture, and opaque ones
// without blending either, text and pictures as ImGui's own renderer does.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fd::frontend {

// How a run of a draw command's triangles is drawn.
enum class HudFill : uint8_t {
    Opaque,   // solid colour, alpha 1 at every corner: written over what is there
    Blended,  // solid colour, see-through somewhere: blended
    Textured  // a glyph or a picture: the texture times the colour, blended
};

// A run of triangles of one fill: `count` indices from `first` of the command's own.
struct HudRun {
    HudFill fill;
    uint32_t first, count;
};

// Cuts `count` indices from `first` into runs of one fill each, in their order (the UI
// is painted back to front). A triangle is solid when all its corners sample the font
// atlas's white texel (`white`) of the atlas texture (`atlas`: the command draws from it).
// Appends to `out`.
void hud_runs(const ImDrawVert* vertices, const ImDrawIdx* indices, uint32_t first, uint32_t count, ImVec2 white,
              bool atlas, std::vector<HudRun>& out);

class HudDraw {
public:
    // Needs a current OpenGL 3.3 context; false with the reason when a shader does not build.
    bool init(std::string& error);
    void shutdown();
    // Over what the window holds now, `fb_w` x `fb_h` pixels.
    void draw(const ImDrawData& data, int fb_w, int fb_h);

private:
    void set_state(const ImDrawData& data, int fb_w, int fb_h);
    unsigned textured_ = 0, solid_ = 0;
    int u_textured_proj_ = -1, u_textured_tex_ = -1, u_solid_proj_ = -1;
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
    std::vector<HudRun> runs_;  // per command, reused
    // What the buffers hold: a list that is the same as last frame's is not sent again.
    std::vector<ImDrawVert> sent_vertices_, staged_vertices_;
    std::vector<ImDrawIdx> sent_indices_, staged_indices_;
};

}  // namespace fd::frontend
