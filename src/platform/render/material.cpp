/*
 * Stores and looks up material parameters, reads materials from JSON and keeps loaded ones in a
 * cache by name. Two names are routed to dedicated fields, the rest go to one map per kind, and
 * the setters raise version_. find asks the cache first, then passes the file's text to fromJson
 * and stores a success. Callers share that one object, so a change through one pointer shows
 * through the others.
 */
#include "platform/render/material.h"

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/render/content_file.h"

namespace gw {
namespace {

const std::string kColor = "_Color";
const std::string kMainTex = "_MainTex";

// A static inside a function is built on the first call, so the map exists before its first use,
// whatever order the program's statics start in.
std::map<std::string, std::shared_ptr<Material>>& cache() {
    static std::map<std::string, std::shared_ptr<Material>> c;
    return c;
}

}  // namespace

void Material::setColor(const std::string& p, const Color& c) {
    if (p == kColor) {
        setColor(c);
        return;
    }
    colors_[p] = c;
    ++version_;
}

Color Material::getColor(const std::string& p) const {
    if (p == kColor) return color_;
    auto it = colors_.find(p);
    return it == colors_.end() ? Color::white() : it->second;
}

bool Material::hasColor(const std::string& p) const { return p == kColor || colors_.count(p) > 0; }

void Material::setFloat(const std::string& p, float v) {
    floats_[p] = v;
    ++version_;
}
float Material::getFloat(const std::string& p) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? 0.f : it->second;
}
void Material::setVector(const std::string& p, const Vec4& v) {
    vectors_[p] = v;
    ++version_;
}
Vec4 Material::getVector(const std::string& p) const {
    auto it = vectors_.find(p);
    return it == vectors_.end() ? Vec4(0) : it->second;
}

void Material::setTexture(const std::string& p, std::string file) {
    if (p == kMainTex) {
        setMainTexture(std::move(file));
        return;
    }
    textures_[p].file = std::move(file);
    ++version_;
}
std::string Material::getTexture(const std::string& p) const {
    if (p == kMainTex) return mainTexture_;
    auto it = textures_.find(p);
    return it == textures_.end() ? std::string() : it->second.file;
}
void Material::setTextureOffset(const std::string& p, Vec2 o) {
    if (p == kMainTex) {
        setMainTextureOffset(o);
        return;
    }
    // Creates the slot if needed, so an offset may be set before the file. The slot then has an
    // empty file name and a scale of 1, and hasProperty reports it.
    textures_[p].offset = o;
    ++version_;
}
Vec2 Material::getTextureOffset(const std::string& p) const {
    if (p == kMainTex) return offset_;
    auto it = textures_.find(p);
    return it == textures_.end() ? Vec2(0) : it->second.offset;
}
void Material::setTextureScale(const std::string& p, Vec2 s) {
    if (p == kMainTex) {
        setMainTextureScale(s);
        return;
    }
    textures_[p].scale = s;
    ++version_;
}
Vec2 Material::getTextureScale(const std::string& p) const {
    if (p == kMainTex) return scale_;
    auto it = textures_.find(p);
    return it == textures_.end() ? Vec2(1) : it->second.scale;
}

bool Material::hasProperty(const std::string& p) const {
    return p == kColor || p == kMainTex || floats_.count(p) || colors_.count(p) || vectors_.count(p) ||
           textures_.count(p);
}

// Copies all parameters, so edits to the clone leave the source alone. The clone is not cached,
// its version starts again at 1, and "Rust" becomes "Rust (Instance)".
std::shared_ptr<Material> Material::clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    m->version_ = 1;
    return m;
}

std::shared_ptr<Material> Material::fromJson(const std::string& name, const std::string& text) {
    // With exceptions off, bad syntax yields a discarded value, which the check below turns into a
    // logged nullptr.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) -> std::shared_ptr<Material> {
        Log::error("Material " + name + ": " + why);
        return nullptr;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object.");
    auto colour = [](const nlohmann::json& j) {
        const auto v = j.get<std::vector<float>>();
        // [0.2, 0.4, 0.6] gets alpha 1; two or five numbers throw into the catch below, as a wrong
        // JSON type does in get.
        if (v.size() < 3 || v.size() > 4) throw std::runtime_error("colour");
        return Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.f);
    };
    auto vec2 = [](const nlohmann::json& j) {
        const auto v = j.get<std::vector<float>>();
        if (v.size() != 2) throw std::runtime_error("vec2");
        return Vec2(v[0], v[1]);
    };
    auto m = std::make_shared<Material>(name);
    try {
        // Absent keys keep the member defaults. The contains test is needed because operator[] on
        // a const document must not be given a missing key. Fields are written directly, so a
        // loaded material still has version 1.
        if (doc.contains("shader")) m->shader_ = doc["shader"].get<std::string>();
        if (doc.contains("color")) m->color_ = colour(doc["color"]);
        if (doc.contains("mainTexture")) m->mainTexture_ = doc["mainTexture"].get<std::string>();
        if (doc.contains("offset")) m->offset_ = vec2(doc["offset"]);
        if (doc.contains("scale")) m->scale_ = vec2(doc["scale"]);
        if (doc.contains("transparent")) m->transparent_ = doc["transparent"].get<bool>();
        if (doc.contains("lit")) m->lit_ = doc["lit"].get<bool>();
        if (doc.contains("floats"))
            for (auto& [k, v] : doc["floats"].items()) m->floats_[k] = v.get<float>();
        if (doc.contains("colors"))
            for (auto& [k, v] : doc["colors"].items()) m->colors_[k] = colour(v);
    } catch (const std::exception&) {
        return fail("a field has the wrong type or length.");
    }
    return m;
}

std::shared_ptr<Material> Material::find(const std::string& name) {
    if (auto it = cache().find(name); it != cache().end()) return it->second;
    auto text = render_detail::readContentJson("materials", name);
    if (!text) return nullptr;
    auto m = fromJson(name, *text);
    // A failure is not cached, so the next call tries the file again.
    if (m) cache()[name] = m;
    return m;
}

void Material::add(const std::string& name, std::shared_ptr<Material> m) {
    // Replaces an earlier entry of that name; holders of the old material keep it. Null is
    // ignored.
    if (m) cache()[name] = std::move(m);
}

void Material::clearCache() { cache().clear(); }

}  // namespace gw
