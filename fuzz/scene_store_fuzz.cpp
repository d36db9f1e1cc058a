// Fuzz target: the stored form of checked scenes (the cache on disk) — opened, and built
// when it serves. The first byte chooses how the rest arrives: even, as it is (the
// checksum and the header stop most changes); odd, with this build's header start and a
// fresh checksum, so the changes reach the checks of the inputs and of the body.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_desc.h"
#include "engine/core/scene_file.h"
#include "engine/core/scene_store.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr size_t kMagicAndFormat = 8 + 4;

// The length of the string at `at`, or false when it runs past the end.
bool string_end(const std::string& b, size_t at, size_t& end) {
    if (b.size() < at + 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    if (n > b.size() - at - 4) return false;
    end = at + 4 + n;
    return true;
}

// Magic, format, version and component-type signature of this build, from a store of
// nothing.
const std::string& header_start() {
    static const std::string start = [] {
        fd::SceneDesc empty;
        const std::string b = fd::SceneStore::encode(empty, {{"x", ""}});
        size_t end = 0;
        if (!string_end(b, kMagicAndFormat, end)) std::abort();
        return b.substr(0, end + 8);
    }();
    return start;
}

// The scene file the store says it is of: what a reader would ask it for.
std::string scene_named(const std::string& b) {
    size_t version_end = 0, file_end = 0;
    if (!string_end(b, kMagicAndFormat, version_end) || !string_end(b, version_end + 8, file_end))
        return "";
    return b.substr(version_end + 8 + 4, file_end - version_end - 8 - 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fd::fuzz::setup_engine();
    fd::fuzz::fresh_world();
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        size_t version_end = 0;
        const std::string& start = header_start();
        if (string_end(bytes, kMagicAndFormat, version_end) && bytes.size() >= version_end + 8)
            bytes.replace(0, version_end + 8, start);
        fd::SceneStore::reseal(bytes);
    }
    const std::string file = scene_named(bytes);
    fd::SceneStore::Opened o = fd::SceneStore::open(bytes, file);
    if (o.verdict == fd::SceneStore::Verdict::Hit) {
        if (!o.desc || o.inputs.empty()) std::abort();
        fd::SceneFile::build(*o.desc, 1);
    } else if (o.why.empty() || o.desc) {
        // A store refused always says why, and gives nothing.
        std::fprintf(stderr, "refused without a reason, or with a scene\n");
        std::abort();
    }
    return 0;
}
