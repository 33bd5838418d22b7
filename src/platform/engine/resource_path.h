#pragma once
// Where content lives and how names given by code and content map to files in it. Every name is
// confined to the content folder: absolute paths, "..", backslashes, empty names, NUL bytes and
// anything that resolves (through symlinks) outside the folder are refused with a log line.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class ResourcePath {
public:
    // The content folder: the one set by setContentRoot, else $GW_CONTENT_DIR, else the folder the
    // build was configured with.
    static std::filesystem::path contentRoot();
    // Overrides the content folder (tests); an empty path goes back to the default.
    static void setContentRoot(std::filesystem::path root);

    // Each returns the file's path, or an empty path when the name is refused. The file need not exist.
    static std::filesystem::path resource(std::string_view name);      // resources/NAME.json
    static std::filesystem::path scene(std::string_view name);         // scenes/NAME.json
    static std::filesystem::path textResource(std::string_view name);  // resources/NAME.txt
    static std::filesystem::path localisation(std::string_view file);  // localisation/FILE
    static std::filesystem::path sound(std::string_view file);         // sounds/FILE
    static std::filesystem::path texture(std::string_view file);       // textures/FILE
    static std::filesystem::path contentFile(std::string_view path);   // PATH (e.g. "terrain/map0.r16")

    // The contents of resources/NAME.txt; nothing (with a log line) when refused or unreadable.
    static std::optional<std::string> readText(std::string_view name);

    // The resource paths ("Folder/name") of the templates directly in resources/FOLDER, sorted.
    // A trailing slash on the folder is allowed; an empty folder lists the top of resources/.
    static std::vector<std::string> listResources(std::string_view folder);

    // True when the name has none of the refused forms (no file system access, no log line).
    static bool acceptableName(std::string_view name);
};

}  // namespace gw
