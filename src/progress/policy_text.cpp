// Reads the shipped privacy policy into its text.
#include "progress/policy_text.h"

#include "engine/core/assets.h"
#include "engine/core/input_file.h"
#include "engine/core/log.h"

using namespace fd;

namespace {

// Upper limit handed to the file reader: 64 << 10 is 65536 bytes.
constexpr size_t kMaxPolicyBytes = 64 << 10;

// A name under the asset root: relative, and no step up out of it.
bool inside_assets(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t p = 0;
    while (p <= name.size()) {
        size_t e = name.find('/', p);
        if (e == std::string::npos) e = name.size();
        // Compares whole path parts, so "text/../x" is refused while "a..b" passes.
        if (name.compare(p, e - p, "..") == 0 && e - p == 2) return false;
        // After the last part this moves p past the size, which ends the loop.
        p = e + 1;
    }
    return true;
}

}  // namespace

void PolicyText::awake() {
    // Without a bound text there is nowhere to show the policy or the error, so the file is not
    // read.
    if (!text) return;
    std::string body, error;
    // The name is checked before it is joined to the asset root, so a refused name never reaches
    // the file reader.
    if (!inside_assets(file)) {
        error = file + ": not a file under the assets";
    } else if (read_input_file(Assets::root() + "/" + file, kMaxPolicyBytes, body, error)) {
        if (size_t bad = bad_text_at(body); bad != std::string::npos)
            error = file + ": not UTF-8 text at byte " + std::to_string(bad);
    }
    // A bad name, a reported read error and invalid UTF-8 all end here, with the detail in the log
    // and a plain sentence for the player.
    if (!error.empty()) {
        Log::engine(LogLevel::Error, "privacy policy: " + error);
        text->text = "The privacy policy could not be read here; the link below opens it.";
        return;
    }
    while (!body.empty() && (body.back() == '\n' || body.back() == ' ')) body.pop_back();
    text->text = std::move(body);
}

void PolicyText::bind(Bind<PolicyText>& b) { b.field("file", &PolicyText::file).field("text", &PolicyText::text); }
FD_REGISTER(PolicyText);
