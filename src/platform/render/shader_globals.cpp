/*
 * Stores shader values by name in one process-wide set of maps, with a map for each type. The same
 * name can therefore hold a float and a colour at once without conflict.
 */
#include "platform/render/shader_globals.h"

namespace gw {
namespace {
struct Globals {
    std::map<std::string, Mat4> matrices;
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;
    std::map<std::string, Color> colors;
};
Globals& g() {
    static Globals x;
    return x;
}
template <class M, class V>
V get(const M& m, const std::string& k, V fallback) {
    auto it = m.find(k);
    return it == m.end() ? fallback : it->second;
}
}  // namespace

// Setting a name again replaces its value.
void ShaderGlobals::setMatrix(const std::string& n, const Mat4& m) { g().matrices[n] = m; }
Mat4 ShaderGlobals::matrix(const std::string& n) { return get(g().matrices, n, Mat4(1)); }
void ShaderGlobals::setFloat(const std::string& n, float v) { g().floats[n] = v; }
float ShaderGlobals::getFloat(const std::string& n) { return get(g().floats, n, 0.f); }
void ShaderGlobals::setVector(const std::string& n, const Vec4& v) { g().vectors[n] = v; }
Vec4 ShaderGlobals::vector(const std::string& n) { return get(g().vectors, n, Vec4(0)); }
void ShaderGlobals::setColor(const std::string& n, const Color& c) { g().colors[n] = c; }
Color ShaderGlobals::color(const std::string& n) { return get(g().colors, n, Color::white()); }
const std::map<std::string, Mat4>& ShaderGlobals::matrices() { return g().matrices; }
void ShaderGlobals::reset() { g() = Globals{}; }

}  // namespace gw
