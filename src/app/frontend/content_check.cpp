// The content check: scenes, prefabs, levels, cut-scenes and views read as the game reads them.
#include "app/frontend/content_check.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "app/asset_folder.h"

#include "app/frontend/named_views.h"
#include "engine/animation/cutscene.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/input_file.h"
#include "engine/core/log.h"
#include "engine/core/object_path.h"
#include "engine/core/scene_file.h"

namespace fd {
namespace {

namespace fs = std::filesystem;

// Reads an asset folder's YAML files, gathers what is wrong as lines of text and turns the result
// into an exit code. run_check picks the folder, check_assets runs one Checker over it and
// print_check reports. Scenes go first and stay built in the world, because the later steps lean
// on them: prefabs and levels a scene already pulled in are not parsed again, cut-scenes are bound
// to the player found in scenes that name them, and views look up their objects there. Paths into
// a scene that did not build are left unchecked, and that scene is listed apart from the mistakes.
CutscenePlayer* player_in(const GameObject& obj) {
    if (auto* p = obj.get_component<CutscenePlayer>()) return p;
    // Depth first, so the first player in tree order wins; ids without an object are passed over.
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id))
            if (CutscenePlayer* p = player_in(*child)) return p;
    return nullptr;
}

// Good for one run: run() moves the report out, and the built scenes stay in the world afterwards.
class Checker {
public:
    explicit Checker(const fs::path& root) : root_(root.lexically_normal()) {
        // A path such as data/assets/ has an empty file name; dropping the slash lets shown()
        // begin its names with assets.
        if (root_.filename().empty()) root_ = root_.parent_path();
    }

    CheckReport run() {
        Assets::set_root(root_.string());
        for (const fs::path& f : files("scenes")) scene(f);
        for (const char* folder : {"prefabs", "world"})
            for (const fs::path& f : files(folder)) prefab(f, report_.prefabs);
        for (const fs::path& f : files("levels")) prefab(f, report_.levels);
        for (const fs::path& f : files("cutscenes")) cutscene(f);
        if (fs::exists(root_ / "views.yaml")) views(root_ / "views.yaml");
        return std::move(report_);
    }

private:
    struct Built {
        int scene;
        std::string texts;  // the scene's text and its prefabs': which cut-scenes it names
    };

    // Named as the engine names prefabs in its messages: from the asset folder's own name.
    std::string shown(const fs::path& file) const {
        return (root_.filename() / file.lexically_relative(root_)).string();
    }
    // Forward slashes on every platform, so the path can be searched for in scene texts and
    // written into YAML.
    std::string relative(const fs::path& file) const { return file.lexically_relative(root_).generic_string(); }
    void add(std::string line) { report_.mistakes.push_back(std::move(line)); }
    void add_all(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) add(l);
    }

    // A missing folder gives an empty list, not a mistake. Directory order is unspecified, so
    // sorting keeps the report the same from run to run.
    std::vector<fs::path> files(const char* folder) const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::is_directory(root_ / folder, ec)) return out;
        for (auto it = fs::recursive_directory_iterator(root_ / folder, ec); !ec && it != fs::end(it); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".yaml") out.push_back(it->path().lexically_normal());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Reports its own failure, so callers just return on false.
    bool read(const fs::path& file, std::string& text) {
        std::string why;
        if (read_input_file(file.string(), kMaxTextFileBytes, text, why)) return true;
        add(shown(file) + ": cannot read " + why);
        return false;
    }

    // Built but never woken: no game code runs, the objects are there for the paths.
    void scene(const fs::path& file) {
        // Counted before reading, so files that fail are in the total too.
        ++report_.scenes;
        std::string text;
        if (!read(file, text)) return;
        std::vector<std::string> errors;
        SceneFile::FileTexts prefabs;
        auto desc = SceneFile::parse(text, shown(file), errors, &prefabs);
        add_all(errors);
        // Done before the test of desc: the prefabs of a scene that fails to parse count as
        // reached as well, and their mistakes are not listed twice. Paths are normalised to match
        // those from files().
        for (auto& [path, body] : prefabs) {
            reached_.insert(fs::path(path).lexically_normal().string());
            text += body;
        }
        if (!desc) return report_.unbuilt.push_back(shown(file));
        // A handle for each scene keeps their objects apart, so roots() and find_object search
        // just the one meant.
        const int handle = next_scene_++;
        SceneFile::build(*desc, handle);
        built_[file.string()] = {handle, std::move(text)};
    }

    // A prefab or level no scene reached is read as an instance of its own.
    void prefab(const fs::path& file, int& count) {
        ++count;
        if (reached_.count(file.string())) return;
        const std::string rel = relative(file);
        std::vector<std::string> errors;
        // Wraps the prefab in a scene of one object and only parses it; nothing is built.
        SceneFile::parse("objects:\n  - { prefab: \"" + rel + "\", name: Checked }\n", "", errors);
        const std::string context = "in instance of " + rel + ": ";
        for (const std::string& e : errors) {
            // Cuts everything up to and including the wrapper's context, which would point at a
            // scene that exists nowhere on disk. Lines without it are kept whole.
            const size_t at = e.find(context);
            add(at == std::string::npos ? e : e.substr(at + context.size()));
        }
    }

    void cutscene(const fs::path& file) {
        ++report_.cutscenes;
        std::string text, error;
        if (!read(file, text)) return;
        auto cut = Cutscene::parse(text, shown(file), error);
        if (!cut) return add(error);
        const std::string rel = relative(file);
        for (auto& [scene_file, built] : built_) {
            // A plain text search for the relative path. A cut-scene that no built scene names is
            // parsed but not bound.
            if (built.texts.find(rel) == std::string::npos) continue;
            for (GameObject* root : world().roots(built.scene))
                if (CutscenePlayer* player = player_in(*root)) {
                    // Binding needs the asset set, and the errors are read before it is cleared.
                    // Clearing leaves the player empty for the next cut-scene, as scenes are
                    // shared between them.
                    player->set_asset(cut);
                    add_all(player->bind_errors());
                    player->set_asset(nullptr);
                    break;
                }
        }
    }

    void views(const fs::path& file) {
        std::vector<frontend::NamedView> list;
        std::vector<std::string> errors;
        const bool ok = frontend::load_views(file.string(), list, errors);
        const std::string full = file.string(), named = shown(file);
        auto named_as = [&](std::string line) {
            // Swaps the full path for the short name only at the start of a line:
            // /data/assets/views.yaml becomes assets/views.yaml.
            if (line.rfind(full, 0) == 0) line = named + line.substr(full.size());
            return line;
        };
        for (const std::string& e : errors) add(named_as(e));
        if (!ok) return;
        report_.views = static_cast<int>(list.size());
        for (const frontend::NamedView& v : list) {
            // A view without a scene belongs to gameplay.yaml. The path is normalised below
            // because built_ is keyed by normalised paths.
            const fs::path scene = v.scene.empty() ? root_ / "scenes" / "gameplay.yaml" : fs::path(v.scene);
            auto it = built_.find(scene.lexically_normal().string());
            if (it == built_.end()) continue;  // its scene did not load: said above
            // shows_where runs parallel to shows and gives the place in the file for each path.
            for (size_t i = 0; i < v.shows.size(); ++i) {
                PathMiss miss;
                if (!find_object(v.shows[i], {it->second.scene}, miss))
                    add(named_as(v.shows_where[i]) + "view " + v.name + " shows " + miss.describe(v.shows[i]));
            }
        }
    }

    fs::path root_;
    CheckReport report_;
    // Normalised paths of the prefab files that scenes pulled in.
    std::set<std::string> reached_;
    std::map<std::string, Built> built_;
    int next_scene_ = 1000;  // far from the scene handles a game run gives out
};

}  // namespace

CheckReport check_assets(const std::string& dir) {
    // Bind errors are collected, not printed as they happen.
    Log::set_terminal(false);
    CheckReport report = Checker(dir).run();
    Log::set_terminal(true);
    return report;
}

// Mistakes and notes go to err, the one-line summary to out. Unbuilt scenes alone do not change
// the result: 0 without mistakes, 1 with them.
int print_check(const std::string& dir, const CheckReport& r, std::ostream& out, std::ostream& err) {
    for (const std::string& m : r.mistakes) err << m << "\n";
    for (const std::string& s : r.unbuilt)
        err << "familyday: the paths cut-scenes and views name in " << s << " are checked once it loads\n";
    out << "familyday: checked " << dir << ": " << r.scenes << " scenes, " << r.prefabs << " prefabs, " << r.levels
        << " levels, " << r.cutscenes << " cut-scenes, " << r.views << " views: ";
    if (r.mistakes.empty()) out << "no mistakes\n";
    else out << r.mistakes.size() << (r.mistakes.size() == 1 ? " mistake\n" : " mistakes\n");
    return r.mistakes.empty() ? 0 : 1;
}

// Returns 2 when there is no folder to check, which keeps that apart from the 1 for mistakes. An
// empty --check value means the game's own asset folder.
int run_check(const Options& opt) {
    std::string dir = opt.check.value_or(std::string());
    if (dir.empty()) {
        AssetFolder assets = game_asset_folder(opt.asset_dir);
        if (assets.dir.empty()) {
            std::cerr << "familyday: " << assets.error << "\n";
            return 2;
        }
        dir = assets.dir;
    } else if (std::error_code ec; !std::filesystem::is_directory(dir, ec)) {
        std::cerr << "familyday: --check " << dir << ": no such folder\n";
        return 2;
    }
    return print_check(dir, check_assets(dir), std::cout, std::cerr);
}

}  // namespace fd
