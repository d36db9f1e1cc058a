// The stored form of checked scenes: the same scene as a fresh read, made again when a file
// it came from changes, ignored with one line when damaged, cut short or from another build,
// and whole after two writers at once.
#include "engine/core/scene_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/input_file.h"
#include "engine/core/registry.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scene_desc.h"
#include "engine/core/scene_file.h"
#include "engine/core/version.h"
#include "support/game_fixture.h"

namespace fd::test {
namespace {

namespace fs = std::filesystem;

// ---- the scene as text, written without the store's code ---------------------------------

std::string path_of(const ObjectDesc* o) {
    if (!o) return "none";
    std::string p = o->name;
    // Walks up to the root and puts each parent's name in front, so Bar under Panel becomes
    // "Panel/Bar". Two reads build separate objects at different addresses, and a path is what can
    // be compared between them.
    for (const ObjectDesc* q = o->parent; q; q = q->parent) p = q->name + "/" + p;
    return p;
}

void dump_value(const FieldValue& v, std::ostream& out) {
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // No boolalpha is set, so a bool prints as 0 or 1. The changed-prefab test relies on
            // this when it looks for "interactable = 1".
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                          std::is_same_v<T, float> || std::is_same_v<T, std::string>)
                out << x;
            else if constexpr (std::is_same_v<T, Vec2>)
                out << x.x << "," << x.y;
            else if constexpr (std::is_same_v<T, Vec3>)
                out << x.x << "," << x.y << "," << x.z;
            else if constexpr (std::is_same_v<T, Color>)
                out << x.r << "," << x.g << "," << x.b << "," << x.a;
            else if constexpr (std::is_same_v<T, std::shared_ptr<Asset>>)
                out << "asset " << (x ? x->path() : "none");
            else if constexpr (std::is_same_v<T, std::monostate>)
                out << "-";
            else
                out << "?";
        },
        v.v);
}

// The kinds are tried in order: list, event, reference, then plain value. A list calls this again
// for its elements and ends each with ";", so two elements a and b print as "[a;b;]" and lists
// inside lists stay distinct.
void dump_pending(const Pending& p, std::ostream& out) {
    if (p.is_list) {
        out << "[";
        for (const Pending& e : p.list) {
            dump_pending(e, out);
            out << ";";
        }
        out << "]";
        return;
    }
    if (p.is_event) {
        for (const PendingBinding& b : p.bindings) {
            // A binding prints target, type and operation, argument, then argument object. With
            // the integer 2 and no argument object it ends in " 2 none}", so a lost argument and a
            // lost object show up in different places.
            out << "{" << path_of(b.target) << " " << b.type->name << "." << b.op->name << " ";
            std::visit(
                [&out](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
                                  std::is_same_v<T, float> || std::is_same_v<T, std::string>)
                        out << x;
                    else if constexpr (std::is_same_v<T, std::shared_ptr<Asset>>)
                        out << (x ? x->path() : "none");
                    else
                        out << "-";
                },
                b.arg);
            out << " " << path_of(b.arg_object) << "}";
        }
        return;
    }
    if (p.is_ref) {
        // The wanted kind is printed apart from the component's name, so a reference that asks for
        // a component but holds none reads "- component" and differs from one that asks for the
        // object.
        out << "ref " << path_of(p.object) << " " << (p.component ? p.component->name : "-") << " "
            << (p.want ? "component" : "object");
        return;
    }
    dump_value(p.plain, out);
}

// Writes the object, its components and fields in their stored order, then its children depth
// first. A reordering therefore counts as a difference. Children are not indented, but each line
// opens with the full path, which keeps the nesting visible.
void dump_object(const ObjectDesc& o, std::ostream& out) {
    out << path_of(&o) << " tag=" << o.tag << " active=" << o.active << " at " << o.position.x
        << "," << o.position.y << "," << o.position.z << " turned " << o.rotation.x << ","
        << o.rotation.y << "," << o.rotation.z << " scaled " << o.scale.x << "," << o.scale.y << ","
        << o.scale.z << "\n";
    for (const ComponentDesc& c : o.components) {
        // The mark appears only on a disabled component, as the prefab's MeshRenderer is, so
        // losing the enabled flag in the stored form changes the text.
        out << "  " << c.type->name << (c.enabled ? "" : " (disabled)") << "\n";
        for (const auto& [f, p] : c.fields) {
            out << "    " << f->name << " = ";
            dump_pending(p, out);
            out << "\n";
        }
    }
    for (const auto& ch : o.children) dump_object(*ch, out);
}

std::string dump(const SceneDesc& d) {
    std::ostringstream out;
    out << d.display << "\n";
    // Sections are kept as YAML nodes, so they are turned back into text here to be compared by
    // content.
    for (const auto& [h, node] : d.sections)
        out << "section " << h->key << ": " << YAML::Dump(node) << "\n";
    for (const auto& r : d.roots) dump_object(*r, out);
    return out.str();
}

// ---- a small asset folder of our own, and the store in a folder beside it ---------------

const char* kScene = R"(render: { skybox: materials/sky.yaml, ambient: [0.5, 0.5, 0.5, 1] }
objects:
  - name: Loading
    tag: Player
    transform: { position: [1, 2, 3], rotation: [0, 90, 0], scale: [2, 2, 2] }
    components: [{ type: loading, load: Panel, slider: Panel/Bar }, { type: SceneActions }]
  - name: Panel
    active: false
    children:
      - name: Bar
        components: [{ type: Slider, minValue: 0.25, maxValue: 4 }]
  - prefab: prefabs/card.yaml
    name: Card
    overrides:
      - type: Button
        onClick:
          - { target: Loading, call: SceneActions.hide, arg: Panel }
          - { target: Loading, call: loading.load_screen, arg: 2 }
)";

// Tests edit this text by searching for "interactable: false" and "0.85". Keep both strings in it:
// a failed find gives npos, and replace then throws instead of changing the prefab.
const char* kPrefab = R"(objects:
  - name: Card
    components:
      - { type: MeshFilter, primitive: box, size: [0.9, 0.27, 0.85] }
      - { type: MeshRenderer, material: materials/wood.yaml, enabled: false }
      - { type: Button, interactable: false }
)";

// Gives each test its own asset root and store folder on disk, and reads scenes along two paths
// whose dumps can be compared: fresh() goes straight to the scene file, while read() goes through
// the cache and so may be served from the store.
class SceneStoreTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        root_ = testing::TempDir() + "fd-store-" + std::to_string(::getpid());
        // A process id can come round again, so a folder left by an earlier run that was stopped
        // midway is removed before the new files are written.
        fs::remove_all(root_);
        fs::create_directories(root_ + "/assets/materials");
        fs::create_directories(root_ + "/assets/prefabs");
        fs::create_directories(root_ + "/assets/scenes");
        put("assets/materials/sky.yaml", "color: [0.5, 0.7, 0.9, 1]\n");
        put("assets/materials/wood.yaml", "color: [0.6, 0.4, 0.2, 1]\n");
        put("assets/prefabs/card.yaml", kPrefab);
        put("assets/scenes/small.yaml", kScene);
        Assets::set_root(root_ + "/assets");
        SceneStore::set_folder(root_ + "/cache");
        // The cache is shared by the whole process, so scenes kept by an earlier test are dropped
        // before this one starts.
        SceneCache::clear();
    }
    // The asset root, store folder and cache are static and outlive the fixture. They are put back
    // before the folder is deleted, so that a later test in the same process does not work on
    // paths that are gone.
    void TearDown() override {
        SceneStore::set_folder("");
        SceneCache::clear();
        Assets::set_root(FD_DEFAULT_ASSET_DIR);
        fs::remove_all(root_);
        WorldTest::TearDown();
    }

    void put(const std::string& rel, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // read straight after put() sees the whole text.
        std::ofstream(root_ + "/" + rel, std::ios::trunc) << text;
    }
    std::string scene() const { return root_ + "/assets/scenes/small.yaml"; }

    // What a fresh read of `file` makes, without the store.
    std::string fresh(const std::string& file) {
        std::vector<std::string> errors;
        auto d = SceneFile::read(file, "scene.yaml", errors);
        EXPECT_TRUE(d) << (errors.empty() ? "" : errors.front());
        // EXPECT_TRUE does not stop the function, so a failed read returns an empty dump here
        // rather than going through a null pointer.
        return d ? dump(*d) : "";
    }
    // A read through the cache as a new process makes it: nothing kept in memory.
    std::string read(std::vector<std::string>& notes, const std::string& file) {
        // Without this the scene kept in memory could answer, and the stored file would not be
        // tried at all. Notes are left as the caller passed them, so callers clear them between
        // reads when they count lines.
        SceneCache::clear();
        std::vector<std::string> errors;
        auto d = SceneCache::read(file, "scene.yaml", errors, notes);
        EXPECT_TRUE(d) << (errors.empty() ? "" : errors.front());
        return d ? dump(*d) : "";
    }
    std::string read(std::vector<std::string>& notes) { return read(notes, scene()); }

    std::string stored_bytes(const std::string& file) {
        std::string bytes, why;
        EXPECT_TRUE(read_input_file(SceneStore::path_for(file), size_t(256) << 20, bytes, why))
            << why;
        return bytes;
    }
    void store_bytes(const std::string& file, const std::string& bytes) {
        // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of
        // the statement, before the next read.
        std::ofstream(SceneStore::path_for(file), std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string root_;
};

// ---- the same scene ---------------------------------------------------------------------

TEST_F(SceneStoreTest, AStoredSceneIsTheSceneAFreshReadMakes) {
    struct Case {
        const char* name;
        std::string file;
        std::string assets;
    };
    const std::string shipped = FD_DEFAULT_ASSET_DIR;
    const Case cases[] = {
        {"our small scene", scene(), root_ + "/assets"},
        {"the start-up", shipped + "/scenes/startup.yaml", shipped},
        {"the main menu", shipped + "/scenes/mainMenu.yaml", shipped},
        {"the gameplay scene, every level and prefab", shipped + "/scenes/gameplay.yaml", shipped},
        {"the result", shipped + "/scenes/result.yaml", shipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shipped scenes name prefabs and materials relative to the shipped folder, so the
        // root moves with the case. TearDown puts the default back.
        Assets::set_root(c.assets);
        const std::string want = fresh(c.file);
        std::vector<std::string> notes;
        EXPECT_EQ(read(notes, c.file), want);  // the first run: read afresh, and stored
        ASSERT_TRUE(fs::exists(SceneStore::path_for(c.file)));
        EXPECT_EQ(read(notes, c.file), want);  // from the store
        EXPECT_TRUE(notes.empty()) << notes.front();

        // Served from the store: opened whole, it is not written again.
        const std::string bytes = stored_bytes(c.file);
        // Equal dumps and no notes do not prove a hit, since the first run, which had no store to
        // use, gives the same result. Opening the bytes directly shows that the stored form itself
        // was accepted.
        SceneStore::Opened o = SceneStore::open(bytes, c.file);
        ASSERT_EQ(o.verdict, SceneStore::Verdict::Hit) << o.why;
        EXPECT_EQ(dump(*o.desc), want);
        EXPECT_GT(o.inputs.size(), 0u);
    }
}

// ---- a changed input --------------------------------------------------------------------

TEST_F(SceneStoreTest, AChangedFileIsReadAfreshAndStoredAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
        // Text that is in the dump only once the change has been read, so an old scene served
        // again cannot pass.
        const char* shows;
    };
    const Case cases[] = {
        {"the scene's own text",
         [&] { put("assets/scenes/small.yaml", std::string(kScene) + "  - name: Added\n"); },
         "Added tag="},
        {"a prefab it instances",
         [&] {
             std::string p = kPrefab;
             // 19 is the length of "interactable: false". The new text is one byte shorter, so
             // this case also changes the file's size.
             p.replace(p.find("interactable: false"), 19, "interactable: true");
             put("assets/prefabs/card.yaml", p);
         },
         "interactable = 1"},
        {"a prefab the same size, at once",
         [&] {
             std::string p = kPrefab;
             // Both numbers are four characters long, so the size stays the same, and the write
             // follows the store at once. Only the file's content reliably tells the two apart.
             p.replace(p.find("0.85"), 4, "0.95");
             put("assets/prefabs/card.yaml", p);
         },
         "0.9,0.27,0.95"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left an edited scene or prefab behind, so both files go back to their
        // first text.
        put("assets/scenes/small.yaml", kScene);
        put("assets/prefabs/card.yaml", kPrefab);
        std::vector<std::string> notes;
        read(notes);  // stored
        // From the second case on, the read above finds the store of the last case's edit out of
        // date and says so. That line must go, or the count of one below would be wrong.
        notes.clear();
        c.change();
        const std::string now = read(notes);
        EXPECT_EQ(now, fresh(scene()));
        EXPECT_NE(now.find(c.shows), std::string::npos) << now;
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("ignored, out of date"), std::string::npos) << notes[0];
        notes.clear();
        EXPECT_EQ(read(notes), now);  // stored again, and served
        EXPECT_TRUE(notes.empty()) << notes.front();
    }
}

// ---- a store that cannot serve ----------------------------------------------------------

// Where the body starts, read by the layout the store's file comment gives.
size_t body_at(const std::string& b) {
    // The format number sits at offset 8 and takes four bytes, so the version string's length
    // starts at 12. With a version of five characters, its text ends at 21, the registry value
    // fills 21 to 28, and the scene file's length starts at 29.
    size_t at = 8 + 4;
    // Strings are a four-byte length followed by that many bytes. The length is copied out with
    // memcpy because strings of odd lengths leave later fields unaligned.
    auto str = [&] {
        uint32_t n = 0;
        std::memcpy(&n, b.data() + at, 4);
        at += 4 + n;
    };
    str();    // version
    at += 8;  // registry
    str();    // scene file
    uint32_t inputs = 0;
    std::memcpy(&inputs, b.data() + at, 4);
    at += 4;
    for (uint32_t i = 0; i < inputs; ++i) {
        str();
        // Each input is its path followed by 16 fixed bytes, which are skipped unread.
        at += 16;
    }
    // The last eight bytes before the body hold its size. The wrong-size case steps back by the
    // same eight to reach them.
    return at + 8;
}

// Overwrites four bytes in place and never grows the string, so every offset after them stays
// valid. The caller must make sure that at + 4 is within the string.
void put_u32(std::string& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

TEST_F(SceneStoreTest, AStoreThatCannotServeIsIgnoredWithOneLineAndMadeAgain) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* said;
    };
    const std::string version = FD_VERSION;
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "damaged: not a scene store"},
        {"not a store at all", [](std::string& b) { b = "objects: []\n"; },
         "damaged: not a scene store"},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); },
         "damaged: its checksum does not match"},
        {"its last byte lost", [](std::string& b) { b.pop_back(); },
         "damaged: its checksum does not match"},
        {"one bit changed", [](std::string& b) { b[b.size() / 2] ^= 1; },
         "damaged: its checksum does not match"},
        {"another format",
         [](std::string& b) {
             put_u32(b, 8, 99);
             // Resealing makes the checksum fit the changed bytes. Without it this case would stop
             // at "its checksum does not match" and never reach the format check.
             SceneStore::reseal(b);
         },
         "from another build: format 99"},
        {"another version of the game",
         [&](std::string& b) {
             // The version's text starts after its four-byte length. It is replaced by as many
             // nines, "1.2.3" becoming "99999", so the length stays true and nothing behind it
             // moves.
             b.replace(12 + 4, version.size(), std::string(version.size(), '9'));
             SceneStore::reseal(b);
         },
         "from another build: written by version"},
        {"another build, of other code or component types",
         [&](std::string& b) {
             // This is the first byte after the version's text, which belongs to the registry
             // value. Flipping one bit leaves format and version right, so only that value can
             // give the store away.
             b[12 + 4 + version.size()] ^= 0x40;
             SceneStore::reseal(b);
         },
         "from another build: written by another build of the game"},
        {"a name's length past the end",
         [](std::string& b) {
             // The body opens with the length of the scene's name. A value this close to the top
             // of 32 bits would wrap round to a small offset if it were added to a position in
             // 32-bit arithmetic.
             put_u32(b, body_at(b), 0xFFFFFFF0u);
             SceneStore::reseal(b);
         },
         "damaged: the length of the scene's name runs past the end"},
        {"more objects than bytes",
         [](std::string& b) {
             const size_t at = body_at(b);
             uint32_t n = 0;
             std::memcpy(&n, b.data() + at, 4);
             // The count of objects follows the name, at the name's length field plus 4 + n.
             // 0x7FFFFFFF is the 2147483647 in the expected message.
             put_u32(b, at + 4 + n, 0x7FFFFFFFu);
             SceneStore::reseal(b);
         },
         "damaged: the count of objects (2147483647) is more than the rest holds"},
        {"an unknown component type",
         [](std::string& b) {
             // The search starts at the body, so paths in the header are left alone, and it is
             // case-sensitive, so the field "slider" is not touched. The new name is as long as
             // the old, and a replaced spot no longer matches, so the loop moves on.
             for (size_t at = b.find("Slider", body_at(b)); at != std::string::npos;
                  at = b.find("Slider", at))
                 b.replace(at, 6, "Slidex");
             SceneStore::reseal(b);
         },
         "damaged: unknown component type \"Slidex\""},
        {"a field its type does not have",
         [](std::string& b) {
             b.replace(b.find("minValue", body_at(b)), 8, "minValux");
             SceneStore::reseal(b);
         },
         "damaged: no field \"minValux\" on Slider"},
        {"the body's size wrong",
         [](std::string& b) {
             put_u32(b, body_at(b) - 8, 7);
             SceneStore::reseal(b);
         },
         "damaged: the body's size does not match the file"},
    };
    // Taken once for all cases: they damage the store, never the scene or prefab files, so the
    // right answer does not change.
    const std::string want = fresh(scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> notes;
        // Makes sure a whole store exists to be spoiled. In the first case it is written here;
        // later ones find the store that the case before made again.
        read(notes);
        std::string bytes = stored_bytes(scene());
        c.spoil(bytes);
        store_bytes(scene(), bytes);
        notes.clear();
        EXPECT_EQ(read(notes), want);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(c.said), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find("read afresh and stored again"), std::string::npos) << notes[0];
        // Made again, whole.
        EXPECT_EQ(SceneStore::open(stored_bytes(scene()), scene()).verdict,
                  SceneStore::Verdict::Hit);
        notes.clear();
        EXPECT_EQ(read(notes), want);
        EXPECT_TRUE(notes.empty()) << notes.front();
    }
}

// A store made for one scene file is not taken for another's, even under its name.
TEST_F(SceneStoreTest, AStoreOfAnotherSceneIsForeign) {
    std::vector<std::string> notes;
    read(notes);
    put("assets/scenes/other.yaml", "objects:\n  - name: Other\n");
    const std::string other = root_ + "/assets/scenes/other.yaml";
    // The copy is complete and its checksum still fits, so only the scene file named in its header
    // shows that it belongs elsewhere.
    store_bytes(other, stored_bytes(scene()));
    EXPECT_NE(read(notes, other).find("Other tag="), std::string::npos);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("from another build: the store of"), std::string::npos) << notes[0];
}

// ---- two writers at once ----------------------------------------------------------------

TEST_F(SceneStoreTest, TwoProcessesWritingAtOnceLeaveAWholeStore) {
    std::vector<std::string> errors;
    SceneFile::FileTexts prefabs;
    std::string text, why;
    ASSERT_TRUE(read_input_file(scene(), kMaxTextFileBytes, text, why));
    // Passing prefabs collects the text of each prefab file that the parse reads. These texts and
    // the scene's own become the inputs that the store is checked against.
    auto desc = SceneFile::parse(text, "scene.yaml", errors, &prefabs);
    ASSERT_TRUE(desc);
    std::vector<SceneStore::Input> inputs{{scene(), text}};
    for (auto& [f, t] : prefabs) inputs.push_back({f, t});
    // Two different stores, both right for the files as they are: a torn mix of them
    // fails its checksum.
    const std::string first = SceneStore::encode(*desc, inputs);
    // Only the parsed scene is renamed, not the file, and both stores carry the same inputs.
    // Either one is therefore a hit when whole.
    desc->roots.front()->name = "Renamed";
    const std::string second = SceneStore::encode(*desc, inputs);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    // A store is in place before the writers start, so the first reads below have a file to find.
    ASSERT_TRUE(SceneStore::write(scene(), first, why)) << why;

    constexpr int kWrites = 150;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            std::string no;
            for (int i = 0; i < kWrites; ++i)
                if (!SceneStore::write(scene(), w == 0 ? first : second, no)) _exit(1);
            // The child must not return into the test, where it would run the checks and TearDown
            // a second time and delete the folder under the others. _exit also skips exit handlers
            // and leaves buffered output copied by fork unwritten.
            _exit(0);
        }
    }
    int torn = 0, reads = 0, status[2] = {-1, -1};
    bool done[2] = {false, false};
    // Reads the store again and again while the writers replace it, until both have ended. A hit
    // means that the bytes came from one write alone.
    while (!done[0] || !done[1]) {
        std::string bytes;
        if (read_input_file(SceneStore::path_for(scene()), size_t(64) << 20, bytes, why)) {
            ++reads;
            if (SceneStore::open(bytes, scene()).verdict != SceneStore::Verdict::Hit) ++torn;
        }
        for (int w = 0; w < 2; ++w)
            if (!done[w]) done[w] = waitpid(writers[w], &status[w], WNOHANG) == writers[w];
    }
    // A child killed by a signal fails here as well, not only one that left with code 1 after a
    // failed write.
    for (int s : status)
        EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "a writer failed: " << s;
    // With no successful read, zero torn stores would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    const std::string last = stored_bytes(scene());
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(SceneStore::open(last, scene()).verdict, SceneStore::Verdict::Hit);
    // No temporary file is left behind.
    int files = 0;
    // SetUp began with an empty root and this test writes a single store, so any other entry here
    // must have been left by a write.
    for (const auto& e : fs::directory_iterator(SceneStore::folder())) {
        ++files;
        EXPECT_EQ(e.path().string(), SceneStore::path_for(scene()));
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace fd::test
