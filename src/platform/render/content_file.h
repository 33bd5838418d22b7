#pragma once
// Reading small JSON files of this module's content folders (materials, meshes), with the names
// confined to the content folder like every other content name.

#include <optional>
#include <string>

namespace gw::render_detail {

// content/FOLDER/NAME.json as text; nothing (logged) when the name is refused or the file unreadable.
std::optional<std::string> readContentJson(const std::string& folder, const std::string& name);

}  // namespace gw::render_detail
