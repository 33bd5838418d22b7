#pragma once
// A material: colour, main texture with its offset and scale, and named shader parameters. Renderers
// share materials; MeshRenderer::material() gives a renderer its own copy on first use.
//
// The names "_Color" and "_MainTex" reach the colour and the main texture; any other name is a free
// parameter that the renderer may read.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/math.h"

namespace gw {

class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); ++version_; }
    const std::string& shader() const { return shader_; }
    void setShader(std::string s) { shader_ = std::move(s); ++version_; }

    Color color() const { return color_; }
    void setColor(const Color& c) { color_ = c; ++version_; }
    const std::string& mainTexture() const { return mainTexture_; }  // a file under content/textures
    void setMainTexture(std::string file) { mainTexture_ = std::move(file); ++version_; }
    Vec2 mainTextureOffset() const { return offset_; }
    void setMainTextureOffset(Vec2 o) { offset_ = o; ++version_; }
    Vec2 mainTextureScale() const { return scale_; }
    void setMainTextureScale(Vec2 s) { scale_ = s; ++version_; }
    bool transparent() const { return transparent_; }
    void setTransparent(bool t) { transparent_ = t; ++version_; }
    bool lit() const { return lit_; }
    void setLit(bool l) { lit_ = l; ++version_; }

    // Named parameters ("_Color" is the colour; a texture's offset and scale by its name, "_MainTex"
    // being the main one).
    void setColor(const std::string& property, const Color& c);
    Color getColor(const std::string& property) const;  // white when unset
    bool hasColor(const std::string& property) const;
    void setFloat(const std::string& property, float v);
    float getFloat(const std::string& property) const;  // 0 when unset
    void setVector(const std::string& property, const Vec4& v);
    Vec4 getVector(const std::string& property) const;
    void setTexture(const std::string& property, std::string file);
    std::string getTexture(const std::string& property) const;
    void setTextureOffset(const std::string& property, Vec2 offset);
    Vec2 getTextureOffset(const std::string& property) const;
    void setTextureScale(const std::string& property, Vec2 scale);
    Vec2 getTextureScale(const std::string& property) const;
    bool hasProperty(const std::string& property) const;

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, Vec4>& vectors() const { return vectors_; }

    // Rises on every change; the renderer re-reads a material only when it changed.
    uint64_t version() const { return version_; }

    std::shared_ptr<Material> clone() const;

    // content/materials/NAME.json: {"shader": "...", "color": [r, g, b, a], "mainTexture": "file.png",
    // "offset": [u, v], "scale": [u, v], "transparent": false, "lit": true, "floats": {"_Glossiness": 0.5},
    // "colors": {"_EmissionColor": [r, g, b, a]}}. Loaded once and shared; a missing or bad file gives
    // nullptr and a log line.
    static std::shared_ptr<Material> find(const std::string& name);
    static std::shared_ptr<Material> fromJson(const std::string& name, const std::string& text);
    // Makes a material findable by name (code-built materials, tests).
    static void add(const std::string& name, std::shared_ptr<Material> m);
    static void clearCache();

private:
    struct TexSlot {
        std::string file;
        Vec2 offset{0};
        Vec2 scale{1};
    };
    std::string name_;
    std::string shader_ = "Standard";
    Color color_ = Color::white();
    std::string mainTexture_;
    Vec2 offset_{0};
    Vec2 scale_{1};
    bool transparent_ = false;
    bool lit_ = true;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vec4> vectors_;
    std::map<std::string, TexSlot> textures_;
    uint64_t version_ = 1;
};

}  // namespace gw
