// Where the game finds its assets: the folder asked for, the installed data folder beside
// the binary, the source tree; and a clear error when none holds them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/asset_folder.h"

namespace fd {
namespace {

TEST(AssetFolder, AskedThenInstalledThenSourceTree) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("fd-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path bin = root / "prefix/bin", installed = root / "prefix/share/familyday/assets",
                   source = root / "src/assets", asked = root / "mine", empty = root / "empty";
    for (const fs::path& d : {bin, installed, source, asked, empty}) fs::create_directories(d);
    for (const fs::path& d : {installed, source, asked}) std::ofstream(d / "settings.yaml") << "{}\n";
    const std::string rel = "../share/familyday/assets";

    const struct {
        const char* name;
        std::string asked;
        fs::path exe_dir;
        std::string source;
        std::string dir, from;  // dir empty: an error is expected
    } cases[] = {
        {"asked wins", asked.string(), bin, source.string(), asked.string(), "--assets"},
        {"installed", "", bin, source.string(), installed.string(), "installed"},
        {"source tree of a build folder", "", root / "build", source.string(), source.string(), "source tree"},
        {"unknown binary folder", "", fs::path(), source.string(), source.string(), "source tree"},
        {"asked folder without settings", empty.string(), bin, source.string(), "", ""},
        {"nothing anywhere", "", root / "build", empty.string(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssetFolder f = find_asset_folder(c.asked, c.exe_dir, rel, c.source);
        EXPECT_EQ(f.dir, c.dir);
        EXPECT_EQ(f.from, c.from);
        EXPECT_EQ(f.error.empty(), !c.dir.empty()) << f.error;
    }
    EXPECT_NE(find_asset_folder("", root / "build", rel, empty.string()).error.find("--assets DIR"), std::string::npos);
    // A settings file that is no file is named for what it is.
    const fs::path odd = root / "odd";
    fs::create_directories(odd);
    ASSERT_EQ(::mkfifo((odd / "settings.yaml").c_str(), 0600), 0);
    EXPECT_EQ(find_asset_folder(odd.string(), bin, rel, source.string()).error,
              "--assets " + odd.string() + ": its settings.yaml is a pipe (FIFO), not a file");
    fs::remove_all(root);
}

}  // namespace
}  // namespace fd
