// The sky behind everything: its colours by day and night, the moon and the stars.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/frontend/render_parts.h"
#include "engine/render/material.h"

namespace fd::frontend {

using namespace detail;

namespace {

// make_stars fills the buffer with this many points and draw_sky draws as many, so both must use
// the same count.
constexpr int kStars = 900;

}  // namespace

namespace detail {

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }
// t is not clamped here: 0 gives a, 1 gives b, and alpha comes out as 1 whatever went in.
Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace detail

SkyColors sky_colors(const Material* sky) {
    if (!sky) return {{0.12f, 0.13f, 0.16f, 1}, {0.12f, 0.13f, 0.16f, 1}, {0.12f, 0.13f, 0.16f, 1}};
    const Material::Sky& props = sky->sky();
    float e = std::max(0.0f, props.exposure);
    Color base = sky->color;
    if (props.tint) {
        // A tint of 0.5 grey leaves the colour as it is.
        Color t = *props.tint;
        base = {base.r * t.r * 2, base.g * t.g * 2, base.b * t.b * 2, 1};
    }
    Color ground = props.ground.value_or(Color{0.37f, 0.35f, 0.32f, 1});
    SkyColors s;
    s.zenith = scaled(base, e);
    // Paled before the exposure is applied: a channel of 0.4 goes to 0.4 + 0.6 * 0.35 = 0.61, then
    // dims with the rest.
    s.horizon = scaled(mixed(base, {1, 1, 1, 1}, 0.35f), e);
    s.ground = scaled(ground, e);
    auto clamp01 = [](Color& c) {
        c.r = std::clamp(c.r, 0.0f, 1.0f), c.g = std::clamp(c.g, 0.0f, 1.0f), c.b = std::clamp(c.b, 0.0f, 1.0f);
    };
    // Clamped last, since the doubled tint and an exposure above 1 can both push a channel past 1.
    clamp01(s.zenith), clamp01(s.horizon), clamp01(s.ground);
    return s;
}

float night_of(const Material* sky) {
    if (!sky) return 0;
    // Night is read from the exposure alone: 0.5 or more is full day, 0.25 gives 0.5 (where draw()
    // turns to the moon as key light), 0 is full night.
    return std::clamp(1.0f - sky->sky().exposure / 0.5f, 0.0f, 1.0f);
}

// Counts on draw() having set GL_LEQUAL and turned depth writes off: the sky's shaders put their
// vertices at depth 1, which passes only where the cleared depth still stands.
void Renderer::draw_sky(const Mat4& view, const Mat4& proj, float night) {
    SkyColors sky = sky_colors(RenderSettings::skybox().get());
    // The night colour is a floor for each channel: one already brighter by day is kept, a darker
    // one rises towards it as night falls.
    sky.zenith = mixed(sky.zenith, {std::max(sky.zenith.r, kNightZenith.r), std::max(sky.zenith.g, kNightZenith.g),
                                    std::max(sky.zenith.b, kNightZenith.b), 1}, night);
    sky.horizon = mixed(sky.horizon, {std::max(sky.horizon.r, kNightHorizon.r), std::max(sky.horizon.g, kNightHorizon.g),
                                      std::max(sky.horizon.b, kNightHorizon.b), 1}, night);
    Mat4 rot_only = view;
    // Without the translation the eye sits at the origin, so directions serve as points and the
    // sky stays put as the camera moves.
    rot_only.m[3][0] = rot_only.m[3][1] = rot_only.m[3][2] = 0;
    Mat4 sky_vp = proj * rot_only, inv_vp = sky_vp.inverse();
    for (int v = 0; v < (night > 0 ? 2 : 1); ++v) {
        const SkyProgram& k = sky_[v];
        glUseProgram(k.id);
        // The one location stands for two uniforms, as init() looked them up: u_inv_vp for the
        // full-screen sky, u_sky_vp for the moon's square.
        glUniformMatrix4fv(k.sky_vp, 1, GL_FALSE, v ? &sky_vp.m[0][0] : &inv_vp.m[0][0]);
        set_color(k.zenith, sky.zenith);
        set_color(k.horizon, sky.horizon);
        set_color(k.ground, sky.ground);
        if (v) {
            glUniform1f(k.night, night);
            glUniform3f(k.moon_dir, -kMoonDir.x, -kMoonDir.y, -kMoonDir.z);
            glBindVertexArray(moon_vao_);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        } else {
            glBindVertexArray(sky_vao_);
            // The vertex shader makes its corners from gl_VertexID; the empty vertex array is
            // bound because the core profile draws nothing without one.
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        ++stats_.draw_calls;
    }
    if (night <= 0) return;
    glUseProgram(star_program_);
    glUniformMatrix4fv(u_star_vp_, 1, GL_FALSE, &sky_vp.m[0][0]);
    glUniform1f(u_star_night_, night);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    // Star light is added to the sky already drawn, so a star faded to zero near the horizon
    // leaves no dark dot.
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(star_vao_);
    glDrawArrays(GL_POINTS, 0, kStars);
    glDisable(GL_BLEND);
    ++stats_.draw_calls;
}

void Renderer::make_sky() {
    glGenVertexArrays(1, &sky_vao_);
    // The moon's square: wide enough for its halo (about 8 degrees from its middle).
    const Vec3 m = -kMoonDir;
    const Vec3 side = cross(m, Vec3{0, 1, 0}).normalized(), up = cross(side, m);
    // The halo begins at a dot product of 0.99, some 0.143 from the middle on a plane one unit
    // away, so 0.16 just holds it.
    const float half = 0.16f;
    float quad[12];
    int k = 0;
    // Corners go in triangle strip order, two below and then two above, as draw_sky draws them.
    for (Vec3 c : {m - side * half - up * half, m + side * half - up * half, m - side * half + up * half,
                   m + side * half + up * half})
        quad[k++] = c.x, quad[k++] = c.y, quad[k++] = c.z;
    glGenVertexArrays(1, &moon_vao_);
    glBindVertexArray(moon_vao_);
    glGenBuffers(1, &moon_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, moon_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void Renderer::make_stars() {
    // The same sky every run: a fixed sequence spreads them evenly over the upper half.
    std::vector<float> stars;
    stars.reserve(kStars * 4);
    uint32_t seed = 12345;
    // The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float holds
    // exactly.
    auto next = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1u << 24); };
    for (int i = 0; i < kStars; ++i) {
        // Even steps in height cover equal areas of a sphere, so the stars do not crowd at the
        // top; r then puts each on the unit sphere.
        float y = 0.04f + 0.96f * next(), a = next() * 6.2831853f, r = std::sqrt(1 - y * y);
        // The product of two draws leans towards zero, so faint stars outnumber bright ones: two
        // draws of 0.5 give 0.51.
        float light = 0.35f + 0.65f * next() * next();
        stars.insert(stars.end(), {r * std::cos(a), y, r * std::sin(a), light});
    }
    glGenVertexArrays(1, &star_vao_);
    glBindVertexArray(star_vao_);
    glGenBuffers(1, &star_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, star_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stars.size() * sizeof(float)), stars.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

}  // namespace fd::frontend
