// The checked form of a scene file kept on disk between runs, so a later run builds the scene
// without reading and checking its YAML again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

struct SceneDesc;

namespace SceneStore {

// A file the checked form was made from (the scene, then every prefab it reached), with
// the text it had.
struct Input {
    std::string file, text;
};

// Where the kept forms go; empty (the default) keeps none on disk.
void set_folder(std::string dir);
std::string folder();
// The store of scene file `file` in the folder (empty without a folder).
std::string path_for(const std::string& file);

// The bytes of `desc`, made from `inputs` (the scene file first). Empty when the form holds
// something only a fresh read can make (then no store is written).
std::string encode(const SceneDesc& desc, const std::vector<Input>& inputs);

enum class Verdict {
    Hit,      // whole, of this build, every input as it was: `desc` is the scene
    Stale,    // an input changed (or is gone): read the scene afresh
    Foreign,  // another version of the game or of its component types wrote it
    Damaged,  // truncated, changed on disk, or not a store at all
};
struct Opened {
    Verdict verdict = Verdict::Damaged;
    std::string why;                  // for all but Hit: what was found
    std::shared_ptr<SceneDesc> desc;  // Hit only
    std::vector<Input> inputs;        // Hit only: the inputs as read now
};
// Reads the store `bytes` of scene file `file`. Every length, count, name and reference
// in it is checked before use; the inputs are read again and compared (on worker
// threads while the objects are decoded). Safe on a scene-reading worker.
Opened open(std::string_view bytes, const std::string& file);

// Writes `bytes` as the store of `file`: into a temporary file of the folder, renamed
// over the old one, so a reader (or a second writer) finds the old store or the new one
// whole. False with the reason in `why`.
bool write(const std::string& file, const std::string& bytes, std::string& why);

// Recomputes the trailing checksum after a change inside `bytes`, so fuzzing and tests
// reach the checks past it.
void reseal(std::string& bytes);

}  // namespace SceneStore
}  // namespace fd
