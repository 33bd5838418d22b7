#pragma once
// Values every shader can read by name (a lightmap projection matrix, for example), set by game code
// and read by the GL renderer each frame. Unset names read as identity, 0 or white.

#include <map>
#include <string>

#include "platform/engine/math.h"

namespace gw {

class ShaderGlobals {
public:
    static void setMatrix(const std::string& name, const Mat4& m);
    static Mat4 matrix(const std::string& name);
    static void setFloat(const std::string& name, float v);
    static float getFloat(const std::string& name);
    static void setVector(const std::string& name, const Vec4& v);
    static Vec4 vector(const std::string& name);
    static void setColor(const std::string& name, const Color& c);
    static Color color(const std::string& name);
    static const std::map<std::string, Mat4>& matrices();
    static void reset();
};

}  // namespace gw
