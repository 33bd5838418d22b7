/*
 * Turns content names into file paths below one root folder, and reads or lists files there. The
 * path methods hand their folder and suffix to resolve(), which checks the spelling of the name,
 * makes the path canonical and then checks that it is still inside the root. An empty path means a
 * refusal that has already been logged. The root is looked up again on each call, so
 * setContentRoot() takes effect at once.
 */
#include "platform/engine/resource_path.h"

#include "platform/engine/log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef GW_CONTENT_DIR
#define GW_CONTENT_DIR "content"
#endif

namespace gw {
namespace {

namespace fs = std::filesystem;

fs::path& overrideRoot() {
    static fs::path root;
    return root;
}

// Names are shown in log lines; keep control bytes out of them.
std::string printable(std::string_view s) {
    std::string out;
    // The cast matters where char is signed: the UTF-8 byte C3 would be negative there, hence
    // below 0x20, and turn into '?'.
    for (char c : s) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    return out;
}

// Judges the spelling alone, without the file system. Returns the reason, or an empty view when
// the name is acceptable.
std::string_view refusal(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "NUL byte in name";
    if (name.find('\\') != std::string_view::npos) return "backslash in name";
    // Joining an absolute path with operator/ would replace the root instead of extending it.
    if (name.front() == '/') return "absolute path";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        // Whole segments are compared, so "a/../b" is refused while "a..b" passes.
        if (name.substr(start, end - start) == "..") return "\"..\" in name";
        start = end + 1;
    }
    return {};
}

// True when path lies inside root, both already canonical.
bool inside(const fs::path& root, const fs::path& path) {
    // Compared by path element, not as text: /srv/content does not contain /srv/content2/x,
    // because "content" and "content2" differ.
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // trailing separator of root
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

// folder/NAME+suffix under the content root, confined to it.
fs::path resolve(std::string_view kind, std::string_view folder, std::string_view name, std::string_view suffix) {
    if (const auto why = refusal(name); !why.empty()) {
        Log::error("Refused " + std::string(kind) + " name \"" + printable(name) + "\": " + std::string(why) + ".");
        return {};
    }
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(ResourcePath::contentRoot(), ec);
    if (ec) {
        Log::error("Content folder " + ResourcePath::contentRoot().string() + " cannot be resolved: " + ec.message());
        return {};
    }
    fs::path file = root / folder / fs::path(std::string(name));
    // The suffix is appended, not swapped for an extension: "menu.main" becomes "menu.main.json".
    file += std::string(suffix);
    // Symlinks are followed in the part of the path that exists, so a link out of the root shows
    // up in the check below. A missing file still gets a path; callers test for existence.
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec || !inside(root, real)) {
        Log::error("Refused " + std::string(kind) + " name \"" + printable(name) + "\": it leads outside the content folder.");
        return {};
    }
    return real;
}

}  // namespace

fs::path ResourcePath::contentRoot() {
    // The override wins over the environment variable, which wins over the built-in default.
    if (!overrideRoot().empty()) return overrideRoot();
    if (const char* env = std::getenv("GW_CONTENT_DIR"); env && *env) return fs::absolute(env);
    return fs::path(GW_CONTENT_DIR);
}

void ResourcePath::setContentRoot(fs::path root) {
    std::error_code ec;
    // An empty root removes the override. Another path is made absolute now, so a later change of
    // working directory does not move it.
    overrideRoot() = root.empty() ? root : fs::absolute(root, ec);
}

fs::path ResourcePath::resource(std::string_view name) { return resolve("resource", "resources", name, ".json"); }
fs::path ResourcePath::scene(std::string_view name) { return resolve("scene", "scenes", name, ".json"); }
fs::path ResourcePath::textResource(std::string_view name) { return resolve("text resource", "resources", name, ".txt"); }
fs::path ResourcePath::localisation(std::string_view file) { return resolve("localisation file", "localisation", file, ""); }
fs::path ResourcePath::sound(std::string_view file) { return resolve("sound", "sounds", file, ""); }
fs::path ResourcePath::texture(std::string_view file) { return resolve("texture", "textures", file, ""); }
fs::path ResourcePath::contentFile(std::string_view path) { return resolve("content file", "", path, ""); }

std::optional<std::string> ResourcePath::readText(std::string_view name) {
    const fs::path file = textResource(name);
    if (file.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        Log::error("Text resource \"" + printable(name) + "\" not found (" + file.string() + ").");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("Text resource \"" + printable(name) + "\" could not be read (" + file.string() + ").");
        return std::nullopt;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        Log::error("Text resource \"" + printable(name) + "\" could not be read (" + file.string() + ").");
        return std::nullopt;
    }
    return text;
}

std::vector<std::string> ResourcePath::listResources(std::string_view folder) {
    // Trailing slashes are dropped, so "ui" and "ui/" both give names such as "ui/menu".
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    std::vector<std::string> names;
    fs::path dir;
    if (prefix.empty()) {
        std::error_code ec;
        dir = fs::weakly_canonical(contentRoot() / "resources", ec);
        if (ec) return names;
    } else {
        dir = resolve("resource folder", "resources", prefix, "");
        if (dir.empty()) return names;
        prefix += '/';
    }
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        // The name has the form resource() takes: "ui/menu" leads back to ui/menu.json. Subfolders
        // are not searched.
        const std::string name = prefix + p.stem().string();
        // A file reached through a symlink out of the folder is not offered.
        if (!resource(name).empty()) names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A name accepted here can still be refused by resolve(), when a symlink leads outside the root.
bool ResourcePath::acceptableName(std::string_view name) { return refusal(name).empty(); }

}  // namespace gw
