/*
 * Holds a mesh's vertex and index lists, builds primitive shapes and reads meshes from JSON. The
 * setters check their input against the current vertices, which keeps indices within the vertex
 * list, and normals and uvs either empty or one per vertex. Vertices must therefore be set before
 * the rest. Primitives collect their points in a Builder, whose done() passes them through the
 * same setters. load reads a file through fromJson and caches the result by name.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/render/content_file.h"

namespace gw {

// With the same count the normals, uvs and triangles stay, so moved vertices keep their old
// normals until recalculateNormals runs. The counts must be compared before vertices_ is
// overwritten.
void Mesh::setVertices(std::vector<Vec3> v) {
    if (v.size() != vertices_.size()) {
        normals_.clear();
        uv_.clear();
        // Triangles that point past the new vertices would be garbage: keep only whole valid ones.
        std::vector<uint32_t> keep;
        // Going from 4 to 3 vertices with indices {0, 1, 2, 0, 2, 3} keeps the first triangle and
        // drops the second, as 3 < 3 fails.
        for (size_t i = 0; i + 2 < indices_.size(); i += 3)
            if (indices_[i] < v.size() && indices_[i + 1] < v.size() && indices_[i + 2] < v.size())
                keep.insert(keep.end(), {indices_[i], indices_[i + 1], indices_[i + 2]});
        indices_ = std::move(keep);
    }
    vertices_ = std::move(v);
    ++version_;
}

void Mesh::setNormals(std::vector<Vec3> n) {
    if (!n.empty() && n.size() != vertices_.size()) {
        Log::error("Mesh " + name + ": " + std::to_string(n.size()) + " normals for " +
                   std::to_string(vertices_.size()) + " vertices refused.");
        return;
    }
    normals_ = std::move(n);
    ++version_;
}

void Mesh::setUv(std::vector<Vec2> uv) {
    if (!uv.empty() && uv.size() != vertices_.size()) {
        Log::error("Mesh " + name + ": " + std::to_string(uv.size()) + " uvs for " +
                   std::to_string(vertices_.size()) + " vertices refused.");
        return;
    }
    uv_ = std::move(uv);
    ++version_;
}

void Mesh::setIndices(std::vector<uint32_t> idx) {
    if (idx.size() % 3 != 0) {
        Log::error("Mesh " + name + ": index count " + std::to_string(idx.size()) + " is not whole triangles.");
        return;
    }
    // Every index is checked before anything is stored, so a refused list leaves the old triangles
    // in place.
    for (uint32_t i : idx)
        if (i >= vertices_.size()) {
            Log::error("Mesh " + name + ": index " + std::to_string(i) + " beyond the vertices.");
            return;
        }
    indices_ = std::move(idx);
    ++version_;
}

// Sums the face normals at each vertex, then normalizes the sums. Triangles that share a vertex
// are shaded smoothly across it; a hard edge needs separate vertices, as in box().
void Mesh::recalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0));
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const Vec3 &a = vertices_[indices_[i]], &b = vertices_[indices_[i + 1]], &c = vertices_[indices_[i + 2]];
        // The cross product is twice as long as the triangle's area: a right angle with legs of 2
        // adds a length of 4, one with legs of 1 adds 1, so larger faces count for more.
        const Vec3 f = glm::cross(b - a, c - a);  // area-weighted
        for (int k = 0; k < 3; ++k) n[indices_[i + k]] += f;
    }
    for (auto& v : n) v = safeNormalize(v);
    normals_ = std::move(n);
    ++version_;
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    indices_.clear();
    ++version_;
}

void Mesh::bounds(Vec3& mn, Vec3& mx) const {
    if (vertices_.empty()) {
        mn = mx = Vec3(0);
        return;
    }
    // Starts from a real vertex, not zero, or the box would stretch to the origin: x values 5 and
    // 7 must give 5..7, not 0..7.
    mn = mx = vertices_[0];
    for (const auto& v : vertices_) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
}

// ---- primitives ------------------------------------------------------------------------------------

namespace {

// Gathers one primitive. add() keeps pos, nrm and uv the same length, so one index serves all
// three. Add vertices before the triangles that use them, since tri() reads their positions and
// normals. done() moves the lists out, so it ends the Builder's use.
struct Builder {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t add(const Vec3& p, const Vec3& n, const Vec2& t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    // Triangles face their front clockwise (outward normal = cross(b - a, c - a)); each is turned to
    // agree with its vertices' normals so the generators need not care about order.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 f = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
        if (glm::dot(f, f) < 1e-16f) return;  // degenerate (poles)
        if (glm::dot(f, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    std::shared_ptr<Mesh> done(const std::string& name) {
        auto m = std::make_shared<Mesh>();
        m->name = name;
        // Vertices go first: the other setters compare with their count, and a changed count would
        // drop normals and uvs set earlier.
        m->setVertices(std::move(pos));
        m->setNormals(std::move(nrm));
        m->setUv(std::move(uv));
        m->setIndices(std::move(idx));
        return m;
    }
    // Rings around Y, one per row (height, radius), joined into quads; `normalOf` gives each vertex's normal.
    template <class F>
    void lathe(const std::vector<std::pair<float, float>>& rows, int segments, F normalOf) {
        const uint32_t base = static_cast<uint32_t>(pos.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int s = 0; s <= segments; ++s) {
                // s runs to segments inclusive: the last vertex repeats the first position but has
                // u = 1 instead of 0, so the texture does not run backwards across the seam. 24
                // segments give 25 vertices per ring, hence the stride below.
                const float a = 2 * kPi * s / segments;
                const Vec3 dir(std::cos(a), 0, std::sin(a));
                const Vec3 p(dir.x * rows[r].second, rows[r].first, dir.z * rows[r].second);
                add(p, normalOf(r, dir, p), Vec2(float(s) / segments, rows.size() > 1 ? float(r) / (rows.size() - 1) : 0));
            }
        const uint32_t stride = static_cast<uint32_t>(segments + 1);
        for (uint32_t r = 0; r + 1 < rows.size(); ++r)
            for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
                const uint32_t a = base + r * stride + s;
                quad(a, a + 1, a + stride + 1, a + stride);
            }
    }
    // A fan around a centre vertex. facing is 1 or -1 and becomes the normal's Y; tri() then picks
    // the winding, so one loop serves top and bottom.
    void disc(float y, float radius, int segments, float facing) {
        const uint32_t c = add(Vec3(0, y, 0), Vec3(0, facing, 0), Vec2(0.5f));
        const uint32_t first = static_cast<uint32_t>(pos.size());
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * s / segments;
            add(Vec3(std::cos(a) * radius, y, std::sin(a) * radius), Vec3(0, facing, 0),
                Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
        }
        for (int s = 0; s < segments; ++s) tri(c, first + s, first + s + 1);
    }
};

}  // namespace

std::shared_ptr<Mesh> Mesh::box(const Vec3& size) {
    Builder b;
    const Vec3 h = glm::abs(size) * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // u and v span the face. For size (2, 4, 6) the +X face has c = (1, 0, 0), hu = (0, 2, 0)
        // and hv = (0, 0, 3), so its corners lie at x = 1, y = -2 or 2, z = -3 or 3.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * h;
        const Vec3 hu = u * h, hv = v * h;
        const uint32_t a = b.add(c - hu - hv, n, {0, 0});
        const uint32_t bb = b.add(c + hu - hv, n, {1, 0});
        const uint32_t cc = b.add(c + hu + hv, n, {1, 1});
        const uint32_t d = b.add(c - hu + hv, n, {0, 1});
        b.quad(a, bb, cc, d);
    }
    return b.done("box");
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    std::vector<std::pair<float, float>> rows;
    for (int i = 0; i <= rings; ++i) {
        // t runs from 0 at the top pole to pi at the bottom one. The radius is zero at both, up to
        // rounding, and tri() drops the triangles that collapse there.
        const float t = kPi * i / rings;
        rows.push_back({std::cos(t) * radius, std::sin(t) * radius});
    }
    b.lathe(rows, segments, [&](size_t, const Vec3&, const Vec3& p) { return safeNormalize(p); });
    return b.done("sphere");
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // Two rows make the wall, with normals straight outwards. The caps add their own rim vertices,
    // because there the rim needs a vertical normal.
    b.lathe({{h, radius}, {-h, radius}}, segments, [](size_t, const Vec3& dir, const Vec3&) { return dir; });
    b.disc(h, radius, segments, 1);
    b.disc(-h, radius, segments, -1);
    return b.done("cylinder");
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    // An odd ring count is raised to even so that the equator falls on a row: 7 becomes 8.
    rings = std::max(2, rings + (rings & 1));
    Builder b;
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below the
    // diameter gives 0, which leaves a sphere as tall as the diameter.
    const float c = std::max(0.f, height * 0.5f - radius);
    std::vector<std::pair<float, float>> rows;
    std::vector<float> offsets;
    for (int i = 0; i <= rings / 2; ++i) {
        const float t = kPi * i / rings;
        rows.push_back({std::cos(t) * radius + c, std::sin(t) * radius});
        offsets.push_back(c);
    }
    // The equator row is made a second time, now at -c; the quads between the two copies form the
    // straight wall.
    for (int i = rings / 2; i <= rings; ++i) {
        const float t = kPi * i / rings;
        rows.push_back({std::cos(t) * radius - c, std::sin(t) * radius});
        offsets.push_back(-c);
    }
    b.lathe(rows, segments, [&](size_t r, const Vec3&, const Vec3& p) {
        return safeNormalize(p - Vec3(0, offsets[r], 0));
    });
    return b.done("capsule");
}

std::shared_ptr<Mesh> Mesh::plane(float width, float depth, int subdivisions) {
    // 10 subdivisions make 11 x 11 = 121 vertices and 200 triangles. The lower limit also prevents
    // a division by zero below.
    subdivisions = std::clamp(subdivisions, 1, 256);
    Builder b;
    const uint32_t stride = static_cast<uint32_t>(subdivisions + 1);
    for (int z = 0; z <= subdivisions; ++z)
        for (int x = 0; x <= subdivisions; ++x) {
            const float u = float(x) / subdivisions, v = float(z) / subdivisions;
            b.add(Vec3((u - 0.5f) * width, 0, (v - 0.5f) * depth), Vec3(0, 1, 0), Vec2(u, v));
        }
    for (uint32_t z = 0; z < static_cast<uint32_t>(subdivisions); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(subdivisions); ++x) {
            const uint32_t a = z * stride + x;
            b.quad(a, a + 1, a + stride + 1, a + stride);
        }
    return b.done("plane");
}

std::shared_ptr<Mesh> Mesh::quad(float width, float height) {
    Builder b;
    const float w = width * 0.5f, h = height * 0.5f;
    const Vec3 n(0, 0, -1);
    const uint32_t a = b.add({-w, -h, 0}, n, {0, 0}), c = b.add({w, -h, 0}, n, {1, 0});
    const uint32_t d = b.add({w, h, 0}, n, {1, 1}), e = b.add({-w, h, 0}, n, {0, 1});
    // With positive sizes this corner order faces +Z; tri() swaps two corners of each triangle to
    // match the -Z normal.
    b.quad(a, c, d, e);
    return b.done("quad");
}

std::shared_ptr<Mesh> Mesh::primitive(const std::string& kind, const Vec3& s) {
    if (kind == "box" || kind == "cube") return box(s);
    if (kind == "sphere") return sphere(s.x * 0.5f);
    if (kind == "cylinder") return cylinder(s.x * 0.5f, s.y);
    if (kind == "capsule") return capsule(s.x * 0.5f, s.y);
    if (kind == "plane") return plane(s.x, s.y);
    if (kind == "quad") return quad(s.x, s.y);
    Log::error("Unknown mesh primitive \"" + kind + "\".");
    return nullptr;
}

// ---- files -----------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::fromJson(const std::string& text, const std::string& sourceName) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
        Log::error("Mesh " + sourceName + ": " + why);
        return nullptr;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object.");
    try {
        const auto v = doc.value("vertices", std::vector<float>{});
        // A missing list reads as empty, so {} gives an empty mesh; a value of the wrong type
        // throws into the catch below.
        const auto i = doc.value("indices", std::vector<uint32_t>{});
        const auto n = doc.value("normals", std::vector<float>{});
        const auto t = doc.value("uv", std::vector<float>{});
        // The checks come before the setters, which would only log a refusal and leave a
        // half-filled mesh.
        if (v.size() % 3 || n.size() % 3 || t.size() % 2) return fail("coordinate lists of the wrong length.");
        std::vector<Vec3> verts, norms;
        std::vector<Vec2> uvs;
        for (size_t k = 0; k + 2 < v.size(); k += 3) verts.emplace_back(v[k], v[k + 1], v[k + 2]);
        for (size_t k = 0; k + 2 < n.size(); k += 3) norms.emplace_back(n[k], n[k + 1], n[k + 2]);
        for (size_t k = 0; k + 1 < t.size(); k += 2) uvs.emplace_back(t[k], t[k + 1]);
        if (i.size() % 3) return fail("index count is not whole triangles.");
        for (uint32_t x : i)
            if (x >= verts.size()) return fail("index beyond the vertices.");
        if (!norms.empty() && norms.size() != verts.size()) return fail("normal count differs from the vertices.");
        if (!uvs.empty() && uvs.size() != verts.size()) return fail("uv count differs from the vertices.");
        auto m = std::make_shared<Mesh>();
        m->name = sourceName;
        m->setVertices(std::move(verts));
        // Triangles go in before the normals because recalculateNormals reads them.
        m->setIndices(i);
        if (norms.empty())
            m->recalculateNormals();
        else
            m->setNormals(std::move(norms));
        m->setUv(std::move(uvs));
        return m;
    } catch (const std::exception&) {
        return fail("a list holds something other than numbers.");
    }
}

std::shared_ptr<const Mesh> Mesh::load(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto text = render_detail::readContentJson("meshes", name);
    if (!text) return nullptr;
    auto m = fromJson(*text, name);
    // Failures are not stored, so a bad file is read again at the next call.
    if (m) cache[name] = m;
    return m;
}

}  // namespace gw
