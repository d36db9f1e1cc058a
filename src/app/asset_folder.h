// Where the game reads its assets: the folder asked for, the installed data folder, or
// the source tree of a developer build.
#pragma once

#include <filesystem>
#include <string>

namespace fd {

struct AssetFolder {
    std::string dir;    // empty: none found
    std::string from;   // "--assets", "installed" or "source tree", for the log
    std::string error;  // why none was found
};

// `asked` is the --assets value (empty when not given): it wins, and a wrong one is an
// error rather than a silent fall-back. Otherwise `installed_rel` (the data folder
// relative to the binary's folder, "../share/familyday/assets" for a standard prefix)
// from `exe_dir`, then `source_dir`.
AssetFolder find_asset_folder(const std::string& asked, const std::filesystem::path& exe_dir,
                              const std::string& installed_rel, const std::string& source_dir);

// The same with this build's installed and source folders.
AssetFolder game_asset_folder(const std::string& asked);

// The folder of the running binary ("" when the system will not say).
std::filesystem::path executable_dir();

}  // namespace fd
