// Parsed scene files kept by path, so a scene read again is built from its checked form.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace fd {

struct SceneDesc;

namespace SceneCache {

// Reads `file` and returns its checked form: the kept one when the text is what was
// checked before (and the asset cache has not been emptied since), else the one stored on
// disk (SceneStore) when every file it was made from is as it was, else a fresh parse,
// kept (and stored) when it has no errors. Errors as SceneFile::read. Safe on a worker
// thread: what is worth a log line (a store ignored or not written) goes to `notes`, for
// the main thread to log. `progress` (optional) passes 0.1 once the text is read.
std::shared_ptr<const SceneDesc> read(const std::string& file, const std::string& display,
                                      std::vector<std::string>& errors, std::vector<std::string>& notes,
                                      std::atomic<float>* progress = nullptr);

// Forgets every kept scene (tests, and whoever changes what a parse depends on).
void clear();

}  // namespace SceneCache
}  // namespace fd
