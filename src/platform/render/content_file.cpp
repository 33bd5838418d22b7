/*
 * Reads the whole text of a named JSON file below the content root; a refused name, a path leading
 * outside the root or a file that does not open gives nullopt and a log line.
 */
#include "platform/render/content_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/engine/resource_path.h"

namespace gw::render_detail {

std::optional<std::string> readContentJson(const std::string& folder, const std::string& name) {
    if (!ResourcePath::acceptableName(name)) {
        Log::error("Refused " + folder + " name \"" + name + "\".");
        return std::nullopt;
    }
    namespace fs = std::filesystem;
    const fs::path root = ResourcePath::contentRoot();
    const fs::path file = root / folder / (name + ".json");
    std::error_code ec;
    // The weak form accepts a path whose end does not exist, so a missing file gets as far as the
    // open error below.
    const fs::path canonRoot = fs::weakly_canonical(root, ec);
    const fs::path canonFile = fs::weakly_canonical(file, ec);
    // With root /c, the file /c/ui/a.json gives ui/a.json, while /d/a.json gives ../d/a.json and
    // is refused.
    const auto rel = canonFile.lexically_relative(canonRoot);
    if (ec || rel.empty() || *rel.begin() == "..") {
        Log::error("Refused " + folder + " name \"" + name + "\": outside the content folder.");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("Cannot open " + file.string());
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace gw::render_detail
