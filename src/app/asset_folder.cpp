// Finds the asset folder of an installed game or of a developer build.
#include "app/asset_folder.h"

#include <system_error>

namespace fd {
namespace {

// A folder counts as the game's assets only with its settings file in it.
bool holds_assets(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_regular_file(dir / "settings.yaml", ec);
}

}  // namespace

AssetFolder find_asset_folder(const std::string& asked, const std::filesystem::path& exe_dir,
                              const std::string& installed_rel, const std::string& source_dir) {
    if (!asked.empty()) {
        if (holds_assets(asked)) return {asked, "--assets", ""};
        // Its settings file is there but is no file: say what it is.
        std::error_code ec;
        const auto st = std::filesystem::status(std::filesystem::path(asked) / "settings.yaml", ec);
        if (std::filesystem::exists(st))
            return {"", "", "--assets " + asked + ": its settings.yaml " +
                                (std::filesystem::is_fifo(st)        ? "is a pipe (FIFO), not a file"
                                 : std::filesystem::is_directory(st) ? "is a folder, not a file"
                                                                     : "is not a regular file")};
        return {"", "", "--assets " + asked + " is not an asset folder (no settings.yaml in it)"};
    }
    std::string tried;
    if (!exe_dir.empty() && !installed_rel.empty()) {
        std::filesystem::path installed = (exe_dir / installed_rel).lexically_normal();
        if (holds_assets(installed)) return {installed.string(), "installed", ""};
        tried = installed.string() + ", ";
    }
    if (holds_assets(source_dir)) return {source_dir, "source tree", ""};
    return {"", "", "no asset folder found (looked in " + tried + source_dir + "); name one with --assets DIR"};
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

AssetFolder game_asset_folder(const std::string& asked) {
    return find_asset_folder(asked, executable_dir(), FD_INSTALLED_ASSETS_FROM_BINARY, FD_DEFAULT_ASSET_DIR);
}

}  // namespace fd
