// The designer's loop in the window: save a file, see the level again in a moment.
#include "app/frontend/level_reload.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/game.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scene_file.h"
#include "engine/core/scenes.h"
#include "engine/ui/navhud.h"
#include "level/level_director.h"

namespace fd::frontend {

namespace {

constexpr int kGameplay = 2;
constexpr int kRestartFrames = 600;  // a restart not seen through by then is not waited for

std::filesystem::path asset_root() { return std::filesystem::path(Assets::root()).lexically_normal(); }

}  // namespace

bool LevelReload::start(std::string& error) {
    const std::filesystem::path root = asset_root();
    return watch_.start({(root / "levels").string(), (root / "world").string(), (root / "prefabs").string()}, error);
}

void LevelReload::frame() {
    if (restart_ && !restarted()) return;
    if (watch_.pending()) reload();
}

void LevelReload::reload() {
    std::vector<std::string> saved;
    if (!watch_.take(saved)) return;
    std::sort(saved.begin(), saved.end());
    saved.erase(std::unique(saved.begin(), saved.end()), saved.end());
    for (const std::string& f : saved) std::cerr << "familyday: saved " << f << "\n";
    LevelDirector* director = LevelDirector::instance().get();
    if (world().scenes().active_build_index() != kGameplay || !director) {
        std::cerr << "familyday: the level reads them when it starts\n";
        return;
    }
    // Read first: a file with a mistake leaves the level playing, and says where.
    const std::filesystem::path file = asset_root() / Game::build_table()[kGameplay].file;
    const std::string display = (asset_root().filename() / Game::build_table()[kGameplay].file).string();
    std::vector<std::string> errors;
    if (!SceneFile::read(file.string(), display, errors)) {
        for (const std::string& e : errors) std::cerr << e << "\n";
        std::cerr << "familyday: the level plays on as it was; save again to retry\n";
        return;
    }
    restart_ = Restart{director->id()};
    if (GameObject* walker = NavHud::player().get(); walker && walker->active_in_hierarchy())
        *restart_ = Restart{director->id(), true, walker->transform().position(), walker->transform().rotation()};
    std::cerr << "familyday: level " << director->played_level() << " again from step "
              << std::max<int32_t>(0, director->curr_trigger - 1) << "\n";
    director->outcome.restart_at_current_step();
}

// Once the new director has resumed the chain, the walker goes back where she stood.
bool LevelReload::restarted() {
    LevelDirector* director = LevelDirector::instance().get();
    if (!director || director->id() == restart_->director || director->curr_trigger == 0) {
        if (++restart_->frames > kRestartFrames) restart_.reset();
        return false;
    }
    GameObject* walker = NavHud::player().get();
    if (restart_->walker && walker && walker->active_in_hierarchy()) {
        walker->transform().set_position(restart_->position);
        walker->transform().set_rotation(restart_->rotation);
    }
    restart_.reset();
    return true;
}

}  // namespace fd::frontend
