// The window: SDL2 events, the OpenGL 3.3 context, Dear ImGui, the frame loop, the
// screenshot and the frame-time measurement.
#include "app/frontend/frontend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "app/frontend/ads_view.h"
#include "app/frontend/ear.h"
#include "app/frontend/gamepad.h"
#include "app/frontend/hud_draw.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"
#include "app/frontend/input_map.h"
#include "app/frontend/level_reload.h"
#include "app/frontend/named_views.h"
#include "app/frontend/pacing_log.h"
#include "app/frontend/render_quality.h"
#include "app/frontend/renderer.h"
#include "app/frontend/scene_view.h"
#include "app/frontend/sound.h"
#include "app/frontend/ui_view.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/autoplay/autoplayer.h"
#include "app/scenario/scenario.h"
#include "progress/game_settings.h"
#include "engine/core/assets.h"
#include "engine/actors/character.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"

#ifndef FD_ICON_FONT_FILE
#define FD_ICON_FONT_FILE "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
#endif
#ifndef FD_FONT_FILE
#define FD_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace fd::frontend {

namespace {

// The most fixed steps one displayed frame catches up (a tenth of a second at 60 Hz):
// after a stall the game slows down instead of jumping.
constexpr int kMaxCatchUpSteps = 6;

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false;

    // False with the reason in `error`.
    bool open(const Options& opt, std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("Family Day", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width, opt.height,
                                  flags);
        if (!window) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        gl = SDL_GL_CreateContext(window);
        if (!gl) {
            error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError() +
                    " (off screen this needs Mesa's EGL and software renderer: libegl-mesa0, libgl1-mesa-dri)";
            return false;
        }
        if (epoxy_gl_version() < 33) {
            error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10) + "; the game needs 3.3";
            return false;
        }
        // Off-screen frames are timed, not shown: no waiting for a display refresh.
        SDL_GL_SetSwapInterval(opt.draws_off_screen() ? 0 : 1);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // nothing is written to the current folder
        ImGui::GetIO().LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        imgui = true;
        return true;
    }

    void close() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            imgui = false;
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        gl = nullptr;
        window = nullptr;
        SDL_Quit();
    }

    void set_fullscreen(bool on) { SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
    void size(int& w, int& h) const { SDL_GetWindowSize(window, &w, &h); }
    void drawable(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }
};

// The PNG of what the back buffer holds now.
bool write_png(const std::string& file, int w, int h, std::string& error) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's rows run bottom-up.
    std::vector<unsigned char> rows(px.size());
    const size_t stride = size_t(w) * 3;
    for (int y = 0; y < h; ++y) std::copy_n(&px[size_t(h - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
    if (!stbi_write_png(file.c_str(), w, h, 3, rows.data(), int(stride))) {
        error = "cannot write the screenshot " + file;
        return false;
    }
    return true;
}

class Frontend {
public:
    Frontend(Window& win, const Options& opt)
        : win_(win), opt_(opt),
          quality_(opt.quality.value_or(opt.draws_off_screen() || opt.views_a_view() ? Quality::High : Quality::Auto)),
          scale_(quality_) {}

    // The settings screen's quality, unless the command line named one for this run (or
    // the run draws a picture or a named view, at all its pixels).
    void follow_quality_setting() {
        static_assert(int(Quality::Auto) == GameSettings::kAuto && int(Quality::High) == GameSettings::kHigh &&
                      int(Quality::Medium) == GameSettings::kMedium && int(Quality::Low) == GameSettings::kLow);
        const int32_t q = GameSettings::current().quality;
        if (q == quality_setting_) return;
        quality_setting_ = q;
        if (opt_.quality || opt_.draws_off_screen() || opt_.views_a_view()) return;
        quality_ = static_cast<Quality>(q);
        scale_ = ScaleGovernor(quality_);
        renderer_.set_scale(scale_.scale());
        renderer_.set_economies(renderer_.software() && quality_ != Quality::High);
    }

    bool init(std::string& error) {
        // The stored window mode, unless the command line named one for this run.
        window_mode_ = GameSettings::current().fullscreen;
        if (window_mode_ && !opt_.windowed && !opt_.fullscreen && !opt_.draws_off_screen()) win_.set_fullscreen(true);
        ui_.init(FD_FONT_FILE, FD_ICON_FONT_FILE);
        // The views the UI's pictures show; without them the pictures stay flat.
        std::string views = opt_.views_file.empty() ? (std::filesystem::path(Assets::root()) / "views.yaml").string()
                                                    : opt_.views_file;
        std::vector<std::string> errors;
        if (!load_views(views, views_, errors))
            for (const std::string& e : errors) Log::engine(LogLevel::Error, "named views: " + e);
        pads_.open();
        if (!renderer_.init(error) || !hud_.init(error)) return false;
        renderer_.set_scale(scale_.scale());
        renderer_.set_economies(renderer_.software() && quality_ != Quality::High);
        follow_quality_setting();
        if (!opt_.frame_stats.empty()) {
            if (!pacing_.open(opt_.frame_stats, error)) return false;
            world().scenes().on_load_timed([this](const std::string& scene, double ms) { pacing_.load(scene, ms); });
        }
        if (!opt_.mute && !opt_.draws_off_screen()) sound_.open();
        return true;
    }
    void shutdown() {
        world().scenes().on_load_timed(nullptr);
        pacing_.close();
        pads_.close();
        sound_.close();
        hud_.shutdown();
        renderer_.shutdown();
    }

    // Window and input events since the last frame. False once the player closes the window.
    bool poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (pads_.on_event(e)) {
                ui_.use_touch_controls(false);
                continue;
            }
            switch (e.type) {
                case SDL_QUIT: return false;
                case SDL_WINDOWEVENT: on_window(e.window); break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    // A key the settings screen waits for binds there and does nothing else.
                    if (e.type == SDL_KEYDOWN && GameSettings::current().offer_key(e.key.keysym.scancode)) break;
                    keyboard_.on_key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
                    if (e.type == SDL_KEYDOWN) ui_.use_touch_controls(false);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    ui_.use_touch_controls(true);
                    on_press(e.button);
                    break;
                case SDL_MOUSEBUTTONUP: on_release(e.button); break;
                case SDL_MOUSEMOTION: on_motion(e.motion); break;
                default: break;
            }
        }
        // The settings screen switched the window mode.
        if (GameSettings::current().fullscreen != window_mode_) {
            window_mode_ = GameSettings::current().fullscreen;
            if (!opt_.draws_off_screen()) win_.set_fullscreen(window_mode_);
        }
        follow_quality_setting();
        return true;
    }

    bool minimised() const { return minimised_; }

    // Hands input to the game for the coming frame.
    void feed_input() {
        std::array<bool, static_cast<int>(Key::Count)> held{};
        ui_.held_keys(held);
        const PadState pad = pads_.read();
        PadInput from_pad = map_pad(pad, opt_.dt);
        if (focus_buttons(pad)) from_pad.held[static_cast<int>(Key::Action)] = false;
        last_pad_ = pad;
        for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || from_pad.held[i];
        keyboard_.apply(held);
        // A stick out of its dead zone steers with its own amount, past the keys' all or nothing.
        if (from_pad.move_x != 0 || from_pad.move_y != 0) Input::set_axis(from_pad.move_x, from_pad.move_y);
        look_.dx += from_pad.look_dx;
        look_.dy += from_pad.look_dy;
        // The on-screen stick walks while the keyboard does not.
        if (Vec2 walk; ui_.stick_walk(walk) && keyboard_.move_x() == 0 && keyboard_.move_y() == 0)
            Input::set_axis(walk.x, walk.y);
        if (look_.dx != 0 || look_.dy != 0) {
            if (ThirdPersonCamera* cam = look_camera_.get(); cam && cam->is_active_and_enabled()) {
                ThirdPersonCamera& c = *cam;
                world().guarded(&c, "look", [&] { c.look(look_.dx, look_.dy); });
            }
            look_ = {};
        }
    }

    // Reads the world as the frame left it, plays its sound and draws it.
    void present_prepare() {
        const auto t0 = std::chrono::steady_clock::now();
        gather_scene(scene_);
        if (fixed_view_) {
            scene_.view = *fixed_view_;
            scene_.look = nullptr;
        }
        look_camera_ = scene_.look;
        place_ear(sound_, scene_);
        sound_.update(scene_.sources);
        int w, h, dw, dh;
        win_.size(w, h);
        win_.drawable(dw, dh);
        ui_.layout(w, h);
        ads_.layout(w, h);
        if (!fixed_view_) ui_.render_pictures(renderer_, scene_, views_);
        // Under a loading screen or a fader at its darkest the world is only made ready:
        // the load's worker has the cores, and the first frames it shows in find it merged.
        const bool covered = !fixed_view_ && ui_.covers_window(float(w), float(h));
        if (covered) renderer_.prepare(scene_);
        else renderer_.draw(scene_, dw, dh);
        if (fixed_view_) return;  // a named view shows the world alone
        ImGui_ImplOpenGL3_NewFrame();
        UiView::release_font_sources();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        ui_.draw(dl, scene_, w, h);
        draw_focus(dl);
        ads_.draw(dl, w, h);
        ImGui::Render();
        hud_.draw(*ImGui::GetDrawData(), dw, dh);
        if (scale_.is_auto() && !covered) {
            // What drawing cost, waited for: the swap's wait for the display is not it.
            glFinish();
            renderer_.set_scale(scale_.frame(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()));
        }
    }

    // The drawn frame on screen.
    void show() {
        SDL_GL_SwapWindow(win_.window);
        pacing_.frame_shown(world().scenes().active_scene_name());
    }

    void hold_sound(bool on) { sound_.hold(on); }

    // Draws from this pose, the world without the HUD, until the run ends.
    void fix_view(const ViewPose& pose) { fixed_view_ = pose; }
    const Renderer& renderer() const { return renderer_; }
    // The share of the last drawn picture each object covers, from an object-id pass.
    void picture_shares(const std::vector<ObjectId>& objects, int w, int h, std::vector<float>& out,
                        std::vector<bool>& by_bounds) {
        std::vector<int32_t> ids;
        renderer_.draw_ids(scene_, w, h, ids);
        out.clear();
        by_bounds.clear();
        for (ObjectId o : objects) {
            bool bounds = false;
            out.push_back(picture_share(ids, w, h, scene_, o, bounds));
            by_bounds.push_back(bounds);
        }
    }

private:
    void on_window(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: world().queue_focus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                world().queue_focus(false);
                // Releases happen elsewhere now: nothing stays held.
                keyboard_.release_all();
                ui_.cancel();
                looking_ = false;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                sound_.hold(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (minimised_) sound_.hold(false);
                minimised_ = false;
                break;
            default: break;
        }
    }

    bool overlay_has_pointer() const { return ads_.modal() || ImGui::GetIO().WantCaptureMouse; }

    void on_press(const SDL_MouseButtonEvent& b) {
        focus_ = GameObjectRef{};  // the pointer takes over from the d-pad
        if (overlay_has_pointer()) return;
        float x = float(b.x), y = float(b.y);
        if (b.button == SDL_BUTTON_LEFT) {
            if (ads_.press(x, y)) return;
            // A press on no control turns the camera while it lasts, as a finger does,
            // and is a tap on the screen (which skips a cut-scene).
            if (!ui_.press(x, y)) {
                looking_ = true;
                Input::tap_screen();
            }
        } else if (b.button == SDL_BUTTON_RIGHT) {
            looking_ = true;
        }
    }

    void on_release(const SDL_MouseButtonEvent& b) {
        if (b.button == SDL_BUTTON_LEFT && ui_.pressing_control()) ui_.release(float(b.x), float(b.y));
        if (!(SDL_GetMouseState(nullptr, nullptr) & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK))) looking_ = false;
    }

    void on_motion(const SDL_MouseMotionEvent& m) {
        if (ui_.pressing_control()) {
            ui_.drag(float(m.x), float(m.y));
        } else if (looking_) {
            LookDelta d = look_from_mouse(float(m.xrel), float(m.yrel));
            look_.dx += d.dx;
            look_.dy += d.dy;
        }
    }

    // The d-pad moves a focus over the UI's buttons and south clicks the focused one
    // (then it is no action key). True while south belongs to the focus.
    bool focus_buttons(const PadState& pad) {
        const std::vector<UiItem>& items = ui_.items();
        int at = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (focus_ != GameObjectRef{} && items[i].obj && items[i].obj->id() == focus_.id()) at = int(i);
        const struct {
            bool now, before;
            FocusStep step;
        } steps[] = {{pad.up, last_pad_.up, FocusStep::Up},
                     {pad.down, last_pad_.down, FocusStep::Down},
                     {pad.left, last_pad_.left, FocusStep::Left},
                     {pad.right, last_pad_.right, FocusStep::Right}};
        for (const auto& st : steps)
            if (st.now && !st.before) {
                at = next_focus(items, at, st.step);
                focus_ = at >= 0 ? GameObjectRef(items[size_t(at)].obj->id()) : GameObjectRef{};
            }
        if (at < 0) {
            focus_ = GameObjectRef{};
            return false;
        }
        if (pad.south && !last_pad_.south && items[size_t(at)].button) items[size_t(at)].button->click();
        return pad.south;
    }

    void draw_focus(ImDrawList* dl) {
        if (focus_ == GameObjectRef{}) return;
        for (const UiItem& it : ui_.items())
            if (it.obj && it.obj->id() == focus_.id()) {
                // The outline follows the control's own corners, a little outside them.
                theme::Tone tone = it.image ? it.image->tone : theme::Tone::Plain;
                float pad = 5 * it.scale, radius = theme::look(tone).radius * it.scale + pad;
                radius = std::min(radius, std::min(it.rect.w, it.rect.h) * 0.5f + pad);
                Color f = theme::kFocus;
                dl->AddRect(ImVec2(it.rect.x - pad, it.rect.y - pad), ImVec2(it.rect.x + it.rect.w + pad, it.rect.y + it.rect.h + pad),
                            IM_COL32(int(f.r * 255), int(f.g * 255), int(f.b * 255), 255), radius, 0,
                            std::max(3.0f, 4 * it.scale));
                return;
            }
    }

    Window& win_;
    const Options& opt_;
    Renderer renderer_;
    HudDraw hud_;
    UiView ui_;
    AdsView ads_;
    Sound sound_;
    KeyboardMap keyboard_;
    Gamepads pads_;
    PadState last_pad_;
    GameObjectRef focus_;  // the button the d-pad focused; none while the pointer is used
    SceneSnapshot scene_;
    Ref<ThirdPersonCamera> look_camera_;
    LookDelta look_;
    bool looking_ = false;
    bool minimised_ = false;
    std::optional<ViewPose> fixed_view_;
    std::vector<NamedView> views_;
    bool window_mode_ = false;  // fullscreen as the settings last asked
    PacingLog pacing_;
    Quality quality_;
    int32_t quality_setting_ = -1;  // the setting as last followed
    ScaleGovernor scale_;
};

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The named view a run asks for, with its level set for the coming load; nullptr (and
// why, on the terminal) when the file or the name is wrong.
const NamedView* pick_view(const Options& opt, std::vector<NamedView>& views) {
    std::string file = opt.views_file.empty() ? (std::filesystem::path(Assets::root()) / "views.yaml").string()
                                              : opt.views_file;
    std::vector<std::string> errors;
    if (!load_views(file, views, errors)) {
        std::cerr << "familyday: the named views have errors:\n";
        for (auto& e : errors) std::cerr << "  " << e << "\n";
        return nullptr;
    }
    for (const NamedView& v : views)
        if (v.name == opt.bench_view) {
            PlayerPrefs::SetInt("currLevel", v.level);
            return &v;
        }
    std::cerr << "familyday: no view \"" << opt.bench_view << "\" in " << file << " (there are:";
    for (const NamedView& v : views) std::cerr << " " << v.name;
    std::cerr << ")\n";
    return nullptr;
}

// Prints how much of the picture each object the view names covers; false when one of
// them is not in the loaded world.
bool report_shares(Frontend& fe, Window& win, const NamedView& view) {
    std::vector<ObjectId> objects;
    Scenario paths;
    for (const std::string& p : view.shows) {
        std::string error;
        GameObject* obj = paths.target(p, error);
        if (!obj) {
            std::cerr << "familyday: view " << view.name << " shows " << p << ", but " << error << "\n";
            return false;
        }
        objects.push_back(obj->id());
    }
    int w, h;
    win.drawable(w, h);
    std::vector<float> shares;
    std::vector<bool> by_bounds;
    fe.picture_shares(objects, w, h, shares, by_bounds);
    for (size_t i = 0; i < shares.size(); ++i)
        std::printf("familyday: view %s shows %s on %.2f %% of the picture%s\n", view.name.c_str(),
                    view.shows[i].c_str(), shares[i] * 100, by_bounds[i] ? " (by its merged meshes' bounds)" : "");
    return true;
}

// Frames of the gameplay scene in play (or of a named view of it), each timed from the
// game's step to the finished picture; or the view's picture alone.
int bench(Game& game, Frontend& fe, Window& win, const Options& opt) {
    // Saved progress stays as it is: the run plays level 0 from a store of its own.
    PrefsStore::global().open_in_memory();
    PrefsStore::global().clear();
    std::vector<NamedView> views;
    const NamedView* view = nullptr;
    if (opt.views_a_view() && !(view = pick_view(opt, views))) return 1;
    std::vector<std::string> errors;
    std::string file = (std::filesystem::path(Assets::root()) / Game::build_table()[2].file).string();
    if (view && !view->scene.empty()) file = view->scene;
    if (!world().scenes().load_now(file, 2, errors)) {
        std::cerr << "familyday: the scene " << file << " has errors:\n";
        for (auto& e : errors) std::cerr << "  " << e << "\n";
        return 1;
    }
    if (view) fe.fix_view(view->pose());
    // Past the level's opening, so the countdown runs; the last second is drawn too, so
    // the driver has built its shaders before the timing starts.
    for (int i = 0; i < 600 && !Application::quit_requested(); ++i) {
        game.frame();
        if (i < 540) continue;
        fe.present_prepare();
        fe.show();
        glFinish();
    }
    int w, h;
    win.drawable(w, h);
    if (!opt.screenshot.empty()) {
        fe.present_prepare();
        std::string error;
        if (!write_png(opt.screenshot, w, h, error)) {
            std::cerr << "familyday: " << error << "\n";
            return 1;
        }
        if (view) {
            const FrameStats& st = fe.renderer().stats();
            std::printf("familyday: view %s: %d draw calls (and %d into the shadow map), %zu triangles, %d merged batches\n",
                        view->name.c_str(), st.draw_calls, st.shadow_draw_calls, st.triangles, st.batches);
        }
        return view && !report_shares(fe, win, *view) ? 1 : 0;
    }
    std::vector<double> times;
    const long frames = *opt.bench_frames;
    times.reserve(size_t(frames));
    for (long i = 0; i < frames && !Application::quit_requested(); ++i) {
        if (!fe.poll()) break;
        auto t0 = std::chrono::steady_clock::now();
        game.frame();
        fe.present_prepare();
        fe.show();
        glFinish();  // the software renderer draws here: count it
        times.push_back(ms_since(t0));
    }
    if (times.empty()) return 1;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const FrameStats& st = fe.renderer().stats();
    std::printf("familyday: %zu frames of %s at %dx%d on %s: frame time min %.2f ms, median %.2f ms, max %.2f ms; "
                "%d draw calls (and %d into the shadow map), %zu triangles, %d merged batches\n",
                sorted.size(), view ? ("the view " + view->name).c_str() : "the gameplay scene", w, h,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), sorted.front(), sorted[sorted.size() / 2],
                sorted.back(), st.draw_calls, st.shadow_draw_calls, st.triangles, st.batches);
    return view && !report_shares(fe, win, *view) ? 1 : 0;
}

int play(Game& game, Frontend& fe, Window& win, const Options& opt) {
    int status = 0;
    long frames_left = opt.frames ? *opt.frames : -1;
    if (!opt.script.empty()) {
        // The script plays its steps first (not drawn); the window then shows where it ended.
        Scenario sc;
        std::vector<std::string> errors;
        if (!sc.parse_file(opt.script, errors)) {
            for (auto& e : errors) std::cerr << e << "\n";
            return 1;
        }
        status = sc.run(game) == 0 ? 0 : 1;
        if (!opt.screenshot.empty()) frames_left = 0;
    } else if (!game.load_start_scene()) {
        return 1;
    } else if (opt.seconds) {
        frames_left = static_cast<long>(std::ceil(*opt.seconds / game.dt()));
    }
    // The game runs the same fixed steps as headless: pictures for tests and for the record
    // one step a drawn frame, so the same command gives the same picture; play as many
    // steps as the real clock owes, and the picture is drawn once a displayed frame.
    const bool one_step_a_frame = !opt.screenshot.empty();
    std::optional<LevelReload> reload;
    if (opt.watch) {
        std::string error;
        if (!reload.emplace().start(error)) {
            std::cerr << "familyday: --watch: " << error << "\n";
            return 1;
        }
    }
    FixedStepClock clock(game.dt(), kMaxCatchUpSteps);
    auto last = std::chrono::steady_clock::now();
    while (!Application::quit_requested()) {
        if (!fe.poll()) break;
        if (fe.minimised() && !one_step_a_frame) {
            // The game does not advance while nobody can see it.
            SDL_WaitEventTimeout(nullptr, 100);
            last = std::chrono::steady_clock::now();
            clock.restart();
            continue;
        }
        if (frames_left == 0) {
            fe.present_prepare();
            if (!opt.screenshot.empty()) {
                int w, h;
                win.drawable(w, h);
                std::string error;
                if (!write_png(opt.screenshot, w, h, error)) {
                    std::cerr << "familyday: " << error << "\n";
                    return 1;
                }
            }
            break;
        }
        fe.feed_input();
        const auto now = std::chrono::steady_clock::now();
        const int steps = one_step_a_frame ? 1 : clock.advance(std::chrono::duration<double>(now - last).count());
        last = now;
        for (int i = 0; i < steps && frames_left != 0 && !Application::quit_requested(); ++i) {
            game.frame();
            if (frames_left > 0) --frames_left;
        }
        if (reload) reload->frame();
        fe.present_prepare();
        fe.show();
    }
    return status;
}

// The machine plays in the window at the game's own pace, one step a displayed frame;
// the player's keys are not read, so they cannot fight its inputs.
int demo(Game& game, Frontend& fe, const Options& opt) {
    return autoplay(game, opt, [&] {
        if (!fe.poll() || Application::quit_requested()) return false;
        game.frame();
        fe.present_prepare();
        fe.show();
        return true;
    });
}

}  // namespace

bool display_available() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER");
}

int run_window(const Options& opt) {
    if (!display_available()) {
        // Only pictures and timings come here without a display: draw them off screen.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (opt.mute || opt.draws_off_screen()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Window win;
    std::string error;
    if (!win.open(opt, error)) {
        win.close();
        if (opt.draws_off_screen()) {
            std::cerr << "familyday: " << error << "\n";
            return 1;
        }
        std::cerr << "familyday: " << error << "; running headless\n";
        Options headless = opt;
        headless.headless = true;
        return run_headless(headless);
    }
    Game game;
    if (!game.init(opt)) {
        win.close();
        return 2;
    }
    // A player sees the loading bar move; screenshots and timings replay frame for frame.
    if (!opt.draws_off_screen()) world().scenes().set_frames_run_during_reads(true);
    Frontend fe(win, opt);
    int status = 1;
    if (fe.init(error)) {
        if (!opt.autoplay.empty()) status = demo(game, fe, opt);
        else status = opt.bench_frames || opt.views_a_view() ? bench(game, fe, win, opt) : play(game, fe, win, opt);
    } else {
        std::cerr << "familyday: " << error << "\n";
    }
    fe.shutdown();
    game.shutdown();
    win.close();
    return status;
}

}  // namespace fd::frontend
