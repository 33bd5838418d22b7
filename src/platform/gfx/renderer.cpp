/*
 * Draws a RenderScene through OpenGL, once for each camera whose viewport covers any pixels, in
 * increasing depth order. Impl::init builds four shader programs and looks up their uniforms;
 * render syncs the terrains, then for each such camera clears, culls items and draws sky, opaque
 * meshes, terrain, transparent meshes, quads, lines and particles in that order. Blended geometry
 * comes last so that it can test against the finished depth. Quads, lines and particles become
 * triangles in one shared scratch vector, which drawImmediate uploads. The draw helpers rely on
 * state that render sets first, such as the current program and active texture unit 0.
 */
#include "platform/gfx/renderer.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "platform/engine/log.h"
#include "platform/gfx/gl_program.h"

namespace gw::gfx {

namespace {

// Shared by the mesh, terrain and immediate fragment shaders through fragment(). In applyFog, f is
// the share of the surface colour that is kept: with start 100 and end 300, a point 200 units from
// the eye gives (300 - 200) / 200 = 0.5. The 1e-4 floor avoids a division by zero when start
// equals end.
const char* kLightingGlsl = R"(
uniform vec3 uEye;
uniform vec3 uFog;  // enabled, start, end
uniform vec3 uFogColour;
uniform vec3 uSunDir;  // toward the light
uniform vec3 uSunColour;
uniform vec3 uAmbient;
vec3 applyLight(vec3 albedo, vec3 n) {
    return albedo * (uAmbient + uSunColour * max(dot(normalize(n), uSunDir), 0.0));
}
vec3 applyFog(vec3 c, vec3 world) {
    if (uFog.x < 0.5) return c;
    float f = clamp((uFog.z - length(world - uEye)) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    return mix(uFogColour, c, f);
}
)";

// The world position is passed on because applyFog measures distance from the eye per fragment.
// The normal may have any length here, since applyLight normalises it after interpolation.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv * uTexST.xy + uTexST.zw;
    gl_Position = uViewProj * w;
}
)";

// Has no #version line because fragment() puts one in front. Light and fog change only the colour,
// so a transparent surface keeps its alpha in fog.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColour;
uniform int uLit;
out vec4 fragColour;
void main() {
    vec4 c = texture(uTex, vUv) * uColour;
    vec3 rgb = uLit != 0 ? applyLight(c.rgb, vNormal) : c.rgb;
    fragColour = vec4(applyFog(rgb, vWorld), c.a);
}
)";

// The normal is divided by the terrain size because that is the inverse transpose of the scale
// applied to the position. With size (100, 20, 100), a normal (1, 1, 0) becomes (0.01, 0.05, 0),
// which leans further upward, as the flatter slope needs.
const char* kTerrainVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform vec3 uTerrainPos;
uniform vec3 uTerrainSize;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUnit;
void main() {
    vWorld = uTerrainPos + aPos * uTerrainSize;
    vNormal = aNormal / uTerrainSize;
    vUnit = aPos.xz;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

// The four weights are divided by their sum, so texels that do not add up to 1 keep their
// brightness: four weights of 0.5 become 0.25 each. Where the sum is almost zero, layer 0 is used
// alone. Layer textures are placed by world units from the terrain's corner: with tile size 4 and
// offset 1, a point at 3 samples coordinate 1.0.
const char* kTerrainFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUnit;
uniform sampler2D uWeights;
uniform vec4 uWeightST;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerST[4];  // 1 / tile size, tile offset
uniform vec4 uLayerTint[4];
uniform vec3 uTerrainPos;
out vec4 fragColour;
vec3 layer(sampler2D s, int i, vec2 p) {
    return texture(s, (p + uLayerST[i].zw) * uLayerST[i].xy).rgb * uLayerTint[i].rgb;
}
void main() {
    vec4 w = texture(uWeights, vUnit * uWeightST.xy + uWeightST.zw);
    float sum = w.x + w.y + w.z + w.w;
    w = sum > 1e-4 ? w / sum : vec4(1.0, 0.0, 0.0, 0.0);
    vec2 p = vWorld.xz - uTerrainPos.xz;
    vec3 albedo = w.x * layer(uLayer0, 0, p) + w.y * layer(uLayer1, 1, p) + w.z * layer(uLayer2, 2, p) +
                  w.w * layer(uLayer3, 3, p);
    fragColour = vec4(applyFog(applyLight(albedo, vNormal), vWorld), 1.0);
}
)";

// There is no model matrix because the CPU builders already write world-space positions.
const char* kImmediateVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColour;
void main() {
    vWorld = aPos;
    vUv = aUv;
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kImmediateFs = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
uniform int uRoundDot;
out vec4 fragColour;
void main() {
    vec4 c = texture(uTex, vUv) * vColour;
    if (uRoundDot != 0) c.a *= smoothstep(1.0, 0.5, length(vUv * 2.0 - 1.0));
    fragColour = vec4(applyFog(c.rgb, vWorld), c.a);
}
)";

// Makes one triangle that covers the whole viewport without a vertex buffer. Vertex ids 0, 1 and 2
// give (-1, -1), (3, -1) and (-1, 3); the parts beyond 1 are clipped.
const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes and uses the height of the direction between
// them, which works for perspective and orthographic cameras alike. The lower gradient reaches
// uBottom at y = -0.25; the upper one rises quickly near the horizon, with y = 0.1 already about a
// quarter of the way to uTop.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColour;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    float y = normalize(b.xyz / b.w - a.xyz / a.w).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, clamp(-y * 4.0, 0.0, 1.0));
    fragColour = vec4(c, 1.0);
}
)";

// GLSL requires #version to come before any other code, so it is added here ahead of the lighting
// block, and bodies passed in must not contain their own.
std::string fragment(const char* body) { return std::string("#version 330 core\n") + kLightingGlsl + body; }

// Uniform locations of the block in kLightingGlsl. They are looked up per program, since the same
// name can have a different location in each one.
struct EnvLocations {
    GLint viewProj, eye, fog, fogColour, sunDir, sunColour, ambient;
    void find(const GlProgram& p) {
        viewProj = p.uniform("uViewProj");
        eye = p.uniform("uEye");
        fog = p.uniform("uFog");
        fogColour = p.uniform("uFogColour");
        sunDir = p.uniform("uSunDir");
        sunColour = p.uniform("uSunColour");
        ambient = p.uniform("uAmbient");
    }
    // Call this after use() on the program that find() was given. Fog needs both the environment's
    // switch and the camera's, and the result travels as 0 or 1 in the x component.
    void set(const Environment& env, const ClipSpace& clip, bool fogOn) const {
        setUniform(viewProj, clip.viewProjection);
        setUniform(eye, clip.position);
        setUniform(fog, glm::vec3(env.fog.enabled && fogOn ? 1.0f : 0.0f, env.fog.start, env.fog.end));
        setUniform(fogColour, glm::vec3(env.fog.colour));
        // The shader wants a unit vector toward the light, so the travel direction is negated and
        // normalised. A zero direction falls back to light from straight above instead of dividing
        // by zero.
        const float len = glm::length(env.sun.direction);
        setUniform(sunDir, len > 1e-6f ? -env.sun.direction / len : glm::vec3(0, 1, 0));
        setUniform(sunColour, glm::vec3(env.sun.colour) * env.sun.intensity);
        setUniform(ambient, glm::vec3(env.ambient));
    }
};

// Vertex layout of the immediate stream. The byte offsets in init and the attribute locations in
// kImmediateVs must change together with it.
struct ImmVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour;
};

// A layer out of range counts as hidden, and the range test must come first because shifting by a
// negative or too large count is undefined. With mask 5, layers 0 and 2 are on and layer 1 is off.
bool layerOn(std::uint32_t mask, int layer) { return layer >= 0 && layer < kLayerCount && (mask >> layer) & 1u; }

// Length of the longest basis vector, used to scale a bounding radius. A rotated model scaled by
// (1, 2, 3) gives 3.
float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

}  // namespace

// Holds the GL objects, the uniform locations and the working vectors. The vectors are cleared
// rather than recreated, so their capacity carries over between cameras and frames.
struct Renderer::Impl {
    GlProgram mesh, terrain, immediate, sky;
    EnvLocations meshEnv{}, terrainEnv{}, immEnv{};
    GLint mModel = -1, mNormalMat = -1, mTexST = -1, mTex = -1, mColour = -1, mLit = -1;
    GLint tPos = -1, tSize = -1, tWeights = -1, tWeightST = -1, tLayer[4]{}, tLayerST = -1, tLayerTint = -1;
    GLint iTex = -1, iRoundDot = -1;
    GLint sInvViewProj = -1, sTop = -1, sHorizon = -1, sBottom = -1;
    GLuint white = 0, emptyVao = 0, immVao = 0, immVbo = 0;
    std::vector<ImmVertex> scratch;
    std::vector<int> visible;
    std::vector<std::pair<float, int>> transparent;

    // Deleting GL objects needs the context to be current still. The zero checks cover an init
    // that stopped before creating them.
    ~Impl() {
        if (white) glDeleteTextures(1, &white);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        if (immVao) glDeleteVertexArrays(1, &immVao);
        if (immVbo) glDeleteBuffers(1, &immVbo);
    }

    // Returns false at the first program that fails, before any texture, vertex array or buffer is
    // made here.
    bool init() {
        // The strings from fragment() are temporaries that live until the whole condition has been
        // evaluated, so each c_str() stays valid during its build call.
        if (!mesh.build("mesh", kMeshVs, fragment(kMeshFs).c_str()) ||
            !terrain.build("terrain", kTerrainVs, fragment(kTerrainFs).c_str()) ||
            !immediate.build("immediate", kImmediateVs, fragment(kImmediateFs).c_str()) ||
            !sky.build("sky", kSkyVs, kSkyFs))
            return false;
        meshEnv.find(mesh);
        terrainEnv.find(terrain);
        immEnv.find(immediate);
        mModel = mesh.uniform("uModel");
        mNormalMat = mesh.uniform("uNormalMat");
        mTexST = mesh.uniform("uTexST");
        mTex = mesh.uniform("uTex");
        mColour = mesh.uniform("uColour");
        mLit = mesh.uniform("uLit");
        tPos = terrain.uniform("uTerrainPos");
        tSize = terrain.uniform("uTerrainSize");
        tWeights = terrain.uniform("uWeights");
        tWeightST = terrain.uniform("uWeightST");
        for (int i = 0; i < 4; ++i) tLayer[i] = terrain.uniform(("uLayer" + std::to_string(i)).c_str());
        tLayerST = terrain.uniform("uLayerST");
        tLayerTint = terrain.uniform("uLayerTint");
        iTex = immediate.uniform("uTex");
        iRoundDot = immediate.uniform("uRoundDot");
        sInvViewProj = sky.uniform("uInvViewProj");
        sTop = sky.uniform("uTop");
        sHorizon = sky.uniform("uHorizon");
        sBottom = sky.uniform("uBottom");

        // One white texel stands in for a missing texture, so the shaders can multiply by a sample
        // without a special case. It has no mipmaps, and GL's default minifying filter would make
        // it incomplete, hence the explicit GL_NEAREST.
        const std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The core profile refuses to draw without a bound vertex array, even for the sky
        // triangle, which reads no attributes.
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &immVao);
        glGenBuffers(1, &immVbo);
        glBindVertexArray(immVao);
        glBindBuffer(GL_ARRAY_BUFFER, immVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ImmVertex), nullptr);
        glEnableVertexAttribArray(1);
        // Offsets follow ImmVertex: the position takes 3 floats, so uv starts at byte 12, and uv
        // takes 2 more, so the colour starts at 20.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImmVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ImmVertex), reinterpret_cast<void*>(20));
        glBindVertexArray(0);
        return true;
    }

    // Runs right after the clear. Depth testing and writing are off, so the sky covers the
    // viewport yet leaves the depth buffer for the geometry that follows; the states are switched
    // back on afterwards because the opaque passes count on them.
    void drawSky(const Sky& s, const ClipSpace& clip, FrameStats& stats) {
        sky.use();
        setUniform(sInvViewProj, glm::inverse(clip.viewProjection));
        setUniform(sTop, glm::vec3(s.top));
        setUniform(sHorizon, glm::vec3(s.horizon));
        setUniform(sBottom, glm::vec3(s.bottom));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        stats.drawCalls++;
        stats.triangles++;
    }

    // Expects the mesh program in use with its environment set, texture unit 0 active, and
    // non-null mesh and material, which the culling loop in render has checked.
    void drawItem(const DrawItem& item, FrameStats& stats) {
        const Material& m = *item.material;
        setUniform(mModel, item.model);
        // The inverse transpose keeps normals perpendicular to the surface under non-uniform
        // scale, where the model matrix itself would tilt them.
        setUniform(mNormalMat, glm::mat3(glm::transpose(glm::inverse(glm::mat3(item.model)))));
        setUniform(mTexST, glm::vec4(m.textureScale, m.textureOffset));
        setUniform(mColour, m.colour);
        setUniform(mLit, m.lit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, m.texture ? m.texture->glId() : white);
        item.mesh->draw();
        stats.drawCalls++;
        stats.triangles += item.mesh->triangleCount();
    }

    // Uploads and draws whatever scratch holds, as a plain triangle list. An empty scratch is
    // skipped, which is how degenerate lines and empty batches end up drawing nothing.
    void drawImmediate(const Texture* texture, bool roundDot, FrameStats& stats) {
        if (scratch.empty()) return;
        setUniform(iRoundDot, roundDot ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, texture ? texture->glId() : white);
        glBindVertexArray(immVao);
        glBindBuffer(GL_ARRAY_BUFFER, immVbo);
        // Replaces the whole buffer store for each batch. The vertex array refers to the buffer by
        // name, so its attribute setup remains valid.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(ImmVertex)), scratch.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch.size()));
        stats.drawCalls++;
        stats.triangles += static_cast<long long>(scratch.size() / 3);
    }

    // Splits a quad along the a-c diagonal. The corners must follow one another around the
    // outline, otherwise the two triangles overlap.
    void quad(const ImmVertex& a, const ImmVertex& b, const ImmVertex& c, const ImmVertex& d) {
        scratch.insert(scratch.end(), {a, b, c, a, c, d});
    }

    // Leaves scratch empty for fewer than two points or zero total length. Width and colour follow
    // distance travelled, not point index: points at 0, 1 and 4 along a line get f = 0, 0.25 and
    // 1, so widths from 0.1 to 0.5 give 0.2 at the middle point.
    void buildLine(const LineStrip& l, const ClipSpace& clip) {
        scratch.clear();
        const size_t n = l.points.size();
        if (n < 2) return;
        float total = 0;
        for (size_t i = 1; i < n; ++i) total += glm::length(l.points[i] - l.points[i - 1]);
        if (total <= 0) return;
        float along = 0;
        ImmVertex prevA{}, prevB{};
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) along += glm::length(l.points[i] - l.points[i - 1]);
            const glm::vec3 p = l.points[i];
            // The direction at an inner point runs from its previous to its next neighbour, so
            // adjoining segments share an edge there; the end points use their single segment.
            glm::vec3 t = l.points[std::min(i + 1, n - 1)] - l.points[i > 0 ? i - 1 : 0];
            // A vector perpendicular to both the line and the view direction turns the ribbon
            // toward the camera. An orthographic camera views every point along the same
            // direction, so its position is not used.
            glm::vec3 side = glm::cross(t, clip.orthographic ? -clip.forward : clip.position - p);
            const float len = glm::length(side);
            // The cross product vanishes when the line points straight at the camera or the
            // neighbours coincide; the camera's right axis then keeps the width.
            side = len > 1e-6f ? side / len : clip.right;
            const float f = along / total;
            const float half = glm::mix(l.startWidth, l.endWidth, f) * 0.5f;
            const glm::vec4 colour = glm::mix(l.startColour, l.endColour, f);
            const ImmVertex a{p - side * half, {f, 0}, colour}, b{p + side * half, {f, 1}, colour};
            if (i > 0) quad(prevA, a, b, prevB);
            prevA = a;
            prevB = b;
        }
    }

    void buildParticles(const ParticleBatch& batch, const ClipSpace& clip) {
        scratch.clear();
        for (const Particle& p : batch.particles) {
            const float h = p.size * 0.5f, c = std::cos(p.rotation), s = std::sin(p.rotation);
            // Camera right and up, rotated about the view axis and scaled to half the particle's
            // size, so a size of 2 reaches 1 unit from the centre along each axis.
            const glm::vec3 r = (clip.right * c + clip.up * s) * h, u = (clip.up * c - clip.right * s) * h;
            quad({p.position - r - u, {0, 0}, p.colour}, {p.position - r + u, {0, 1}, p.colour},
                 {p.position + r + u, {1, 1}, p.colour}, {p.position + r - u, {1, 0}, p.colour});
        }
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
Renderer::~Renderer() = default;

// Uses new because the constructor is private and std::make_unique cannot reach it. If init fails,
// r releases what was already created.
std::unique_ptr<Renderer> Renderer::create() {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->impl_->init()) return nullptr;
    return r;
}

// Statistics add up over all cameras and render calls until this is called again, so one item seen
// by two cameras counts twice.
void Renderer::beginFrame() { stats_ = {}; }

void Renderer::render(RenderScene& scene, std::span<const Camera> cameras, glm::ivec2 windowSize) {
    Impl& im = *impl_;
    // Done once before the camera loop, because all cameras draw the same terrain data.
    for (Terrain* t : scene.terrains)
        if (t) stats_.terrainChunksUploaded += t->sync();

    std::vector<const Camera*> order;
    for (const Camera& c : cameras) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    const Environment& env = scene.environment;
    for (const Camera* cam : order) {
        const glm::ivec2 targetSize = cam->target ? glm::ivec2(cam->target->width(), cam->target->height()) : windowSize;
        // Both edges are rounded rather than the width, so neighbouring viewports meet without a
        // gap. At 101 pixels wide, two halves become 0 to 51 and 51 to 101.
        const int vx = static_cast<int>(std::lround(std::clamp(cam->viewport.x, 0.0f, 1.0f) * targetSize.x));
        const int vy = static_cast<int>(std::lround(std::clamp(cam->viewport.y, 0.0f, 1.0f) * targetSize.y));
        const int vx1 = static_cast<int>(std::lround(std::clamp(cam->viewport.x + cam->viewport.w, 0.0f, 1.0f) * targetSize.x));
        const int vy1 = static_cast<int>(std::lround(std::clamp(cam->viewport.y + cam->viewport.h, 0.0f, 1.0f) * targetSize.y));
        // Also keeps the aspect ratio below from dividing by a zero height.
        if (vx1 <= vx || vy1 <= vy) continue;

        glBindFramebuffer(GL_FRAMEBUFFER, cam->target ? cam->target->framebuffer() : 0);
        glViewport(vx, vy, vx1 - vx, vy1 - vy);
        // glClear ignores the viewport but obeys the scissor box, so this keeps a camera from
        // erasing the rest of its target.
        glScissor(vx, vy, vx1 - vx, vy1 - vy);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        // Must be on before the clear, since glClear leaves depth untouched while depth writes are
        // masked.
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Matches the clockwise front faces of the mesh data; with GL's counter-clockwise default,
        // culling would drop the visible sides.
        glFrontFace(GL_CW);

        const ClipSpace clip = makeClipSpace(*cam, static_cast<float>(vx1 - vx) / static_cast<float>(vy1 - vy));
        switch (cam->clearFlags) {
            case ClearFlags::Sky:
            case ClearFlags::SolidColour: {
                const Colour c = cam->clearFlags == ClearFlags::Sky ? env.sky.horizon : cam->background;
                glClearColor(c.r, c.g, c.b, c.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case ClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
            case ClearFlags::Nothing: break;
        }
        if (cam->clearFlags == ClearFlags::Sky) im.drawSky(env.sky, clip, stats_);

        const Frustum frustum = Frustum::fromMatrix(clip.viewProjection);
        // A layer distance of zero or less means no limit of its own, and a larger one cannot
        // reach past the far plane. With farClip 500, distances 0, 200 and 900 give 500, 200 and
        // 500.
        auto cullDistance = [&](int layer) {
            const float d = layer >= 0 && layer < kLayerCount ? cam->layerCullDistances[layer] : 0.0f;
            return d > 0.0f ? std::min(d, cam->farClip) : cam->farClip;
        };

        // Opaque and transparent draw items that the camera sees.
        im.visible.clear();
        im.transparent.clear();
        for (int i = 0; i < static_cast<int>(scene.items.size()); ++i) {
            const DrawItem& it = scene.items[i];
            if (!it.mesh || !it.material || !layerOn(cam->cullingMask, it.layer)) {
                stats_.itemsCulled++;
                continue;
            }
            const glm::vec3 centre = glm::vec3(it.model * glm::vec4(it.mesh->boundsCentre(), 1.0f));
            const float radius = it.mesh->boundsRadius() * maxScale(it.model);
            const float dist = glm::length(centre - clip.position);
            // Compares the near side of the bounding sphere, so a large object stays while part of
            // it is within range: centre at 110, radius 20 and limit 100 gives 90, which is kept.
            if (dist - radius > cullDistance(it.layer) || !frustum.intersectsSphere(centre, radius)) {
                stats_.itemsCulled++;
                continue;
            }
            stats_.itemsVisible++;
            if (it.material->transparent)
                im.transparent.emplace_back(dist, i);
            else
                im.visible.push_back(i);
        }
        // Fewer texture and buffer switches when items sharing a material or mesh are drawn together.
        std::sort(im.visible.begin(), im.visible.end(), [&](int a, int b) {
            const DrawItem &x = scene.items[a], &y = scene.items[b];
            return x.material != y.material ? x.material < y.material : x.mesh < y.mesh;
        });

        im.mesh.use();
        im.meshEnv.set(env, clip, cam->fog);
        setUniform(im.mTex, 0);
        glActiveTexture(GL_TEXTURE0);
        for (int i : im.visible) im.drawItem(scene.items[i], stats_);

        im.terrain.use();
        im.terrainEnv.set(env, clip, cam->fog);
        for (const Terrain* t : scene.terrains) {
            if (!t || !layerOn(cam->cullingMask, t->layer)) continue;
            setUniform(im.tPos, t->position);
            setUniform(im.tSize, t->size);
            setUniform(im.tWeights, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t->weightTexture());
            const glm::vec2 wn(t->weightWidth(), t->weightDepth());
            // Maps 0..1 onto the centres of the first and last weight texels. With 64 texels, 0
            // becomes 0.5 / 64 and 1 becomes 63.5 / 64.
            setUniform(im.tWeightST, glm::vec4((wn - 1.0f) / wn, 0.5f / wn));
            glm::vec4 st[4], tint[4];
            for (int k = 0; k < 4; ++k) {
                const TerrainLayer& l = t->layers[k];
                st[k] = glm::vec4(1.0f / glm::max(l.tileSize, glm::vec2(1e-3f)), l.tileOffset);
                tint[k] = l.tint;
                // Unit 0 holds the weight map, so layers 0 to 3 use units 1 to 4.
                setUniform(im.tLayer[k], k + 1);
                glActiveTexture(GL_TEXTURE1 + k);
                glBindTexture(GL_TEXTURE_2D, l.texture ? l.texture->glId() : im.white);
            }
            glUniform4fv(im.tLayerST, 4, &st[0].x);
            glUniform4fv(im.tLayerTint, 4, &tint[0].x);
            // drawItem and drawImmediate bind to whichever unit is active, so unit 0 must be
            // selected again.
            glActiveTexture(GL_TEXTURE0);
            const int drawn = t->draw(frustum, clip.position, cullDistance(t->layer), stats_.triangles);
            stats_.terrainChunksDrawn += drawn;
            stats_.drawCalls += drawn;
        }

        // Blended passes: they test depth but do not write it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        if (!im.transparent.empty()) {
            // Blending depends on order, and without depth writes nothing else would sort these
            // surfaces. The key is the distance to the centre of the bounds.
            std::sort(im.transparent.begin(), im.transparent.end(), [](auto& a, auto& b) { return a.first > b.first; });
            // Uniform values stay with their program, so the environment set for the opaque pass
            // still applies.
            im.mesh.use();
            for (const auto& [d, i] : im.transparent) im.drawItem(scene.items[i], stats_);
        }

        im.immediate.use();
        im.immEnv.set(env, clip, cam->fog);
        setUniform(im.iTex, 0);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);  // skid marks lie on the ground they mark
        for (const QuadBatch* q : scene.quads) {
            if (!q || !layerOn(cam->cullingMask, q->layer)) continue;
            im.scratch.clear();
            // Writing the bound as v + 3 ignores an incomplete last quad and handles an empty list
            // without unsigned underflow: 10 vertices give two quads.
            for (size_t v = 0; v + 3 < q->vertices.size(); v += 4) {
                const auto* s = &q->vertices[v];
                auto cv = [](const QuadVertex& x) { return ImmVertex{x.position, x.uv, x.colour}; };
                im.quad(cv(s[0]), cv(s[1]), cv(s[2]), cv(s[3]));
            }
            im.drawImmediate(q->texture, false, stats_);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        for (const LineStrip* l : scene.lines) {
            if (!l || !layerOn(cam->cullingMask, l->layer)) continue;
            im.buildLine(*l, clip);
            im.drawImmediate(l->texture, false, stats_);
        }
        for (const ParticleBatch* p : scene.particles) {
            if (!p || !layerOn(cam->cullingMask, p->layer)) continue;
            im.buildParticles(*p, clip);
            if (p->additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                setUniform(im.immEnv.fogColour, glm::vec3(0.0f));  // additive light fades out, not to fog
            }
            im.drawImmediate(p->texture, p->texture == nullptr, stats_);
            // The next batch shares this blend mode and program, so both changes are undone at
            // once.
            if (p->additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                setUniform(im.immEnv.fogColour, glm::vec3(env.fog.colour));
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        // Otherwise later drawing and clears would remain limited to the last camera's rectangle.
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

}  // namespace gw::gfx
