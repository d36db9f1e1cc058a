// Fuzz target: the stored form of checked scenes (the cache on disk) — opened, and built
// when it serves. The first byte chooses how the rest arrives: even, as it is (the
// checksum and the header stop most changes); odd, made to fit this build and checkout
// (its header start, the files it names found under this source tree with their hashes as
// they are now, a fresh checksum), so the changes reach the body and a whole one is built.
#include <xxhash.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input_file.h"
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

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
void put_str(std::string& out, const std::string& s) {
    put_u32(out, uint32_t(s.size()));
    out += s;
}

// A file under some checkout's assets/ or tests/, as it is in this one.
std::string here(const std::string& file) {
    static const std::string root =
        std::filesystem::path(FD_DEFAULT_ASSET_DIR).parent_path().string();
    for (const char* part : {"/assets/", "/tests/"})
        if (size_t at = file.find(part); at != std::string::npos) return root + file.substr(at);
    return file;
}

// The header after its start rewritten for this checkout: the scene and its inputs found
// here, each input's hash of its text now. False (nothing changed) when it does not read.
bool fit_inputs(std::string& b, size_t at) {
    std::string out = b.substr(0, at);
    size_t end = 0;
    if (!string_end(b, at, end)) return false;
    put_str(out, here(b.substr(at + 4, end - at - 4)));
    if (b.size() < end + 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(b[end + i])) << (8 * i);
    at = end + 4;
    if (n > (b.size() - at) / 20) return false;
    put_u32(out, n);
    for (uint32_t i = 0; i < n; ++i) {
        if (!string_end(b, at, end) || b.size() < end + 16) return false;
        const std::string file = here(b.substr(at + 4, end - at - 4));
        std::string text, why;
        XXH128_hash_t h{};
        if (fd::read_input_file(file, fd::kMaxTextFileBytes, text, why))
            h = XXH3_128bits(text.data(), text.size());
        put_str(out, file);
        for (uint64_t part : {h.low64, h.high64})
            for (int k = 0; k < 8; ++k) out.push_back(char(uint8_t(part >> (8 * k))));
        at = end + 16;
    }
    b = out + b.substr(at);
    return true;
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
        if (string_end(bytes, kMagicAndFormat, version_end) && bytes.size() >= version_end + 8) {
            bytes.replace(0, version_end + 8, start);
            fit_inputs(bytes, start.size());
        }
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
