/*
 * Builds Bullet collision shapes for colliders on demand and answers bounds, ray and closest-point
 * questions about a single collider. Each type contributes a list of floats describing its shape
 * settings; the base class appends the object's scale and compares the result with the list of the
 * last build, so shape() calls buildShape() only when something relevant changed. Position and
 * rotation stay out of that list and are applied through shapePose(). Enabling registers the
 * collider with the PhysicsWorld of its engine, and disabling or destroying it takes it out.
 * Terrain colliders also listen to their height data, because Bullet reads the heights in place
 * and resting bodies must be woken after a write.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"

namespace gw {

namespace {
// Shape sizes use the absolute scale, so a mirrored object (scale -2) gets the same size as one
// with scale 2.
Vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }
float maxOf(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An unknown name leaves both outputs empty, which MeshCollider::buildShape takes as the sign to
// warn.
void primitiveMesh(const std::string& name, std::vector<Vec3>& verts, std::vector<int>& idx) {
    if (name == "cube") {
        // The bits of i pick the sign of x, y and z: i = 5 (binary 101) gives (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i) verts.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    } else if (name == "plane") {
        verts = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}};
        idx = {0, 2, 1, 1, 2, 3};
    } else if (name == "quad") {
        verts = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
        idx = {0, 2, 1, 1, 2, 3};
    }
}
}  // namespace

// ---- Collider ---------------------------------------------------------------------------------------

Collider::~Collider() {
    // A slot of 0 or more means the collider is still registered; the world must not keep a
    // pointer to it past this point.
    if (world && worldSlot >= 0) world->removeCollider(*this);
}

// While registered, the world's answer counts. Otherwise the search climbs from this object
// through its parents to the nearest enabled Rigidbody, passing over disabled ones.
Rigidbody* Collider::attachedRigidbody() const {
    if (world && worldSlot >= 0) return world->bodyOf(*this);
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

// Fills sigScratch_ with the type's own values followed by the scale. The scale must stay in the
// last three places, since shape() and the shortcut below read it back from the end.
void Collider::currentSignature() const {
    sigScratch_.clear();
    signature(sigScratch_);
    // The scale is read again only when the object moved (lossyScale costs a decomposition).
    const uint64_t ver = transform().version();
    Vec3 s;
    if (built_ && ver == builtVersion_ && builtSig_.size() >= 3)
        s = Vec3(builtSig_[builtSig_.size() - 3], builtSig_[builtSig_.size() - 2], builtSig_.back());
    else
        s = absScale(transform());
    sigScratch_.insert(sigScratch_.end(), {s.x, s.y, s.z});
}

bool Collider::shapeStale() const {
    currentSignature();
    const bool stale = !built_ || sigScratch_ != builtSig_;
    // The object moved but its scale is the same: noting the new version lets the next call reuse
    // the stored scale again.
    if (!stale) builtVersion_ = transform().version();
    return stale;
}

const std::shared_ptr<btCollisionShape>& Collider::shape() const {
    if (!shapeStale()) return shape_;
    // Counted even when the build yields no shape, so that bounds() drops its cached box.
    ++shapeBuilds_;
    builtVersion_ = transform().version();
    // shapeStale() has just filled sigScratch_, so it describes the state being built. A null
    // result is remembered too: a failed build is not tried again until the signature changes.
    builtSig_ = sigScratch_;
    built_ = true;
    const Vec3 s(builtSig_[builtSig_.size() - 3], builtSig_[builtSig_.size() - 2], builtSig_.back());
    shape_ = buildShape(s);
    // Leads from a Bullet shape back to its collider.
    if (shape_) shape_->setUserPointer(const_cast<Collider*>(this));
    return shape_;
}

void Collider::shapePose(Vec3& pos, Quat& rot) const {
    const Transform& t = transform();
    rot = t.rotation();
    // The offset takes the signed scale, unlike the shape's size, so mirroring an object moves an
    // off-centre shape to the other side.
    pos = t.position() + rot * (centreOffset() * t.lossyScale());
}

Bounds Collider::bounds() const {
    // Asked many times per step (terrain tools, queries): kept until the object moves or the shape
    // is rebuilt.
    const std::shared_ptr<btCollisionShape>& s = shape();
    // Read after shape(), which may have rebuilt and raised shapeBuilds_; the test below needs the
    // current count.
    const uint64_t ver = transform().version();
    if (boundsValid_ && ver == boundsVersion_ && shapeBuilds_ == boundsBuild_) return bounds_;
    Vec3 p;
    Quat r;
    shapePose(p, r);
    if (!s) {
        // Without a shape the bounds shrink to a single point at the pose.
        bounds_ = {p, p};
    } else {
        btVector3 mn, mx;
        s->getAabb(bt::t(p, r), mn, mx);
        bounds_ = {bt::v(mn), bt::v(mx)};
    }
    boundsVersion_ = ver;
    boundsBuild_ = shapeBuilds_;
    boundsValid_ = true;
    return bounds_;
}

bool Collider::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const {
    auto h = raycast(origin, direction, maxDistance);
    // On a miss the caller's hit is left untouched.
    if (h) hit = *h;
    return h.has_value();
}

std::optional<RaycastHit> Collider::raycast(const Vec3& origin, const Vec3& direction, float maxDistance) const {
    const float len = glm::length(direction);
    // The comparisons are written negated so that NaN fails them as well.
    if (!(len > 1e-8f) || !finite(origin) || !finite(direction) || !(maxDistance > 0)) return std::nullopt;
    auto s = shape();
    if (!s) return std::nullopt;
    const Vec3 dir = direction / len;
    // An infinite maxDistance would give a non-finite end point for the ray, hence the cap.
    const float dist = std::min(maxDistance, 1e7f);
    Vec3 p;
    Quat r;
    shapePose(p, r);
    // A temporary object at the current pose lets Bullet test this one shape, so the ray works
    // without the collider being in a world.
    btCollisionObject obj;
    obj.setCollisionShape(s.get());
    obj.setWorldTransform(bt::t(p, r));
    const btVector3 from = bt::v(origin), to = bt::v(origin + dir * dist);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform tf, tt;
    tf.setIdentity();
    tt.setIdentity();
    tf.setOrigin(from);
    tt.setOrigin(to);
    btCollisionWorld::rayTestSingle(tf, tt, &obj, s.get(), obj.getWorldTransform(), cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit h;
    // The fraction runs along the capped ray: 0.2 of a 50 unit ray is a distance of 10.
    h.distance = cb.m_closestHitFraction * dist;
    h.point = origin + dir * h.distance;
    h.normal = safeNormalize(bt::v(cb.m_hitNormalWorld));
    // The reported normal is made to face against the ray, also when a triangle is struck from
    // behind.
    if (glm::dot(h.normal, dir) > 0) h.normal = -h.normal;
    h.collider = const_cast<Collider*>(this);
    h.rigidbody = attachedRigidbody();
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &transform();
    return h;
}

// Spheres and boxes are solved exactly, and a point inside them comes back unchanged. Other
// shapes, or none, clamp to the world-aligned bounds, so the answer may lie off the real surface.
Vec3 Collider::closestPoint(const Vec3& p) const {
    auto s = shape();
    Vec3 pos;
    Quat rot;
    shapePose(pos, rot);
    if (s && s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const float r = static_cast<const btSphereShape*>(s.get())->getRadius();
        const Vec3 d = p - pos;
        return glm::length(d) <= r ? p : pos + glm::normalize(d) * r;
    }
    if (s && s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const Vec3 half = bt::v(static_cast<const btBoxShape*>(s.get())->getHalfExtentsWithMargin());
        // In the box's own axes the nearest point is a plain clamp per axis; the result is then
        // turned back into world space.
        const Vec3 local = glm::inverse(rot) * (p - pos);
        return pos + rot * glm::clamp(local, -half, half);
    }
    const Bounds b = bounds();
    return glm::clamp(p, b.min, b.max);
}

void Collider::onEnable() {
    world = &PhysicsWorld::of(gameObject().engine());
    world->addCollider(*this);
}

void Collider::onDisable() {
    if (world) world->removeCollider(*this);
}

void Collider::visit(FieldVisitor& v) {
    Behaviour::visit(v);
    v("isTrigger", isTrigger);
    v("friction", friction);
    v("bounciness", bounciness);
}

// ---- shapes -----------------------------------------------------------------------------------------

std::shared_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) const {
    const Vec3 half = glm::abs(size) * scale * 0.5f;
    if (!finite(half)) return nullptr;
    const Vec3 h = glm::max(half, Vec3(1e-3f));
    auto s = std::make_shared<btBoxShape>(bt::v(h));
    // Bullet keeps the margin inside the box, so it must be smaller than the thinnest half extent:
    // a half thickness of 0.05 gives a margin of 0.025 instead of 0.04.
    s->setMargin(std::min(0.04f, 0.5f * std::min(h.x, std::min(h.y, h.z))));
    return s;
}
void BoxCollider::signature(std::vector<float>& out) const { out.insert(out.end(), {size.x, size.y, size.z}); }
void BoxCollider::visit(FieldVisitor& v) {
    Collider::visit(v);
    v("center", center);
    v("size", size);
}

std::shared_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) const {
    // A sphere can't be stretched, so the largest scale wins: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    const float r = std::abs(radius) * maxOf(scale);
    if (!std::isfinite(r)) return nullptr;
    return std::make_shared<btSphereShape>(std::max(r, 1e-3f));
}
void SphereCollider::signature(std::vector<float>& out) const { out.push_back(radius); }
void SphereCollider::visit(FieldVisitor& v) {
    Collider::visit(v);
    v("center", center);
    v("radius", radius);
}

std::shared_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& scale) const {
    const int axis = std::clamp(direction, 0, 2);
    const float axisScale = scale[axis];
    // The radius follows the larger scale of the two axes across the capsule; for axis 1 those are
    // 2 and 0.
    const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = std::max(std::abs(radius) * radial, 1e-3f);
    // Bullet wants the length between the cap centres, not the full height: height 2 with radius
    // 0.5 leaves 1. A height below the two caps gives 0, which is a sphere.
    const float cyl = std::max(std::abs(height) * axisScale - 2 * r, 0.f);
    if (!std::isfinite(r) || !std::isfinite(cyl)) return nullptr;
    if (axis == 0) return std::make_shared<btCapsuleShapeX>(r, cyl);
    if (axis == 2) return std::make_shared<btCapsuleShapeZ>(r, cyl);
    return std::make_shared<btCapsuleShape>(r, cyl);
}
void CapsuleCollider::signature(std::vector<float>& out) const {
    out.insert(out.end(), {radius, height, static_cast<float>(direction)});
}
void CapsuleCollider::visit(FieldVisitor& v) {
    Collider::visit(v);
    v("center", center);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
}

// Bullet's triangle mesh shape is meant for objects that don't move dynamically, so a
// non-kinematic body forces a hull even when convexHull is off.
bool MeshCollider::convex() const {
    if (convexHull) return true;
    const Rigidbody* rb = attachedRigidbody();
    return rb && !rb->isKinematic;
}

std::shared_ptr<btCollisionShape> MeshCollider::buildShape(const Vec3& scale) const {
    // Copied because the scale is multiplied in below. Explicit vertices take precedence over the
    // named mesh.
    std::vector<Vec3> verts = vertices;
    std::vector<int> idx = indices;
    if (verts.empty() && !mesh.empty()) primitiveMesh(mesh, verts, idx);
    if (verts.empty()) {
        if (!mesh.empty()) Log::warning("MeshCollider on " + name() + ": unknown mesh \"" + mesh + "\"");
        return nullptr;
    }
    for (Vec3& p : verts) p *= scale;
    if (convex()) {
        auto hull = std::make_shared<btConvexHullShape>();
        for (const Vec3& p : verts)
            if (finite(p)) hull->addPoint(bt::v(p), false);
        // The points were added without updating the box each time, so it has to be computed once
        // here.
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    auto* tm = new btTriangleMesh();
    int skipped = 0;
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        const int n = static_cast<int>(verts.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++skipped;
            continue;
        }
        tm->addTriangle(bt::v(verts[a]), bt::v(verts[b]), bt::v(verts[c]), false);
    }
    if (skipped) Log::warning("MeshCollider on " + name() + ": " + std::to_string(skipped) + " triangles with bad indices skipped");
    if (tm->getNumTriangles() == 0) {
        delete tm;
        Log::warning("MeshCollider on " + name() + ": no triangles");
        return nullptr;
    }
    auto* shape = new btBvhTriangleMeshShape(tm, true);
    // The Bullet shape doesn't own its triangle data, so the deleter frees both, the shape first
    // because it refers to the mesh.
    return std::shared_ptr<btCollisionShape>(shape, [tm](btCollisionShape* s) {
        delete s;
        delete tm;
    });
}
void MeshCollider::signature(std::vector<float>& out) const {
    // Coordinates and index values are not compared, only their counts and meshVersion_. The
    // name's hash is cut to 16 bits, which a float holds exactly. Including convex() rebuilds the
    // shape when the body turns kinematic or back.
    out.insert(out.end(), {static_cast<float>(meshVersion_), static_cast<float>(vertices.size()),
                           static_cast<float>(indices.size()), static_cast<float>(std::hash<std::string>()(mesh) & 0xffff),
                           convex() ? 1.f : 0.f});
}
void MeshCollider::visit(FieldVisitor& v) {
    Collider::visit(v);
    v("vertices", vertices);
    v("indices", indices);
    v("mesh", mesh);
    v("convex", convexHull);
}

// ---- terrain ----------------------------------------------------------------------------------------

TerrainCollider::~TerrainCollider() { unlisten(); }

Terrain* TerrainCollider::terrain() const { return gameObject().getComponent<Terrain>(); }

Vec3 TerrainCollider::centreOffset() const {
    // Bullet centres a heightfield on the middle of its bounds; heights span 0..1 of size.y.
    Terrain* t = terrain();
    // For a size of (100, 20, 100) the centre lies at (50, 10, 50) from the terrain's corner.
    return t ? t->terrainData()->size() * 0.5f : Vec3(0);
}

std::shared_ptr<btCollisionShape> TerrainCollider::buildShape(const Vec3&) const {
    Terrain* t = terrain();
    if (!t) {
        Log::warning("TerrainCollider on " + name() + ": no Terrain on the object");
        return nullptr;
    }
    std::shared_ptr<TerrainData> data = t->sharedTerrainData();
    // The terrain was given other data: follow its writes from now on.
    if (listenerId_ && listened_ != data) {
        auto* self = const_cast<TerrainCollider*>(this);
        self->unlisten();
        self->listen();
    }
    const int w = data->heightmapWidth(), h = data->heightmapHeight();
    // The heights are kept in 0..1, so fixed bounds of 0..1 stay valid through every write.
    auto* shape = new btHeightfieldTerrainShape(w, h, data->heightsData(), 0.f, 1.f, 1, false);
    const Vec2 step = data->heightmapScale();
    // Grid cells are one unit wide and heights run 0..1 before scaling, so this gives the sample
    // spacing in x and z and the full height in y.
    shape->setLocalScaling(btVector3(step.x, data->size().y, step.y));
    // The deleter's copy of data keeps the height array alive as long as the shape that reads it.
    return std::shared_ptr<btCollisionShape>(shape, [data](btCollisionShape* s) { delete s; });
}

void TerrainCollider::signature(std::vector<float>& out) const {
    Terrain* t = terrain();
    if (!t) {
        out.push_back(-1);
        return;
    }
    TerrainData* d = t->terrainData();
    // The grid's address changes only with the layout; the heights themselves are read in place.
    out.insert(out.end(), {static_cast<float>(d->layoutVersion()), static_cast<float>(reinterpret_cast<uintptr_t>(d) & 0xffffff),
                           static_cast<float>(d->heightmapWidth()), static_cast<float>(d->heightmapHeight())});
}

void TerrainCollider::listen() {
    Terrain* t = terrain();
    if (!t) return;
    listened_ = t->sharedTerrainData();
    // The callback holds a Ref, not a bare pointer, and checks it on each call in case the
    // collider is gone.
    const Ref<TerrainCollider> self(this);
    listenerId_ = listened_->addChangeListener([self](const TerrainChange& c) {
        TerrainCollider* tc = self.get();
        if (!tc || !tc->world || c.kind == TerrainChange::Kind::Alphamaps) return;
        Terrain* t = tc->terrain();
        if (!t) return;
        TerrainData& d = *t->terrainData();
        const Vec2 step = d.heightmapScale();
        const Vec3 base = t->getPosition();
        Bounds b;
        // The box reaches one sample beyond the change, since the neighbouring triangles move too:
        // x = 4, width = 3 and a step of 2 cover 6 to 14. A unit is added above and below.
        b.min = base + Vec3(step.x * static_cast<float>(c.x - 1), -1.f, step.y * static_cast<float>(c.z - 1));
        b.max = base + Vec3(step.x * static_cast<float>(c.x + c.width), d.size().y + 1.f,
                            step.y * static_cast<float>(c.z + c.height));
        // A new grid size needs a new shape, so the world is told before the bodies are woken.
        if (c.kind == TerrainChange::Kind::Resized) tc->world->colliderChanged(*tc);
        tc->world->wakeBodiesIn(b, tc);
    });
}

// Harmless to repeat: after the first call listened_ is empty and nothing more is removed.
void TerrainCollider::unlisten() {
    if (listened_) listened_->removeChangeListener(listenerId_);
    listened_.reset();
    listenerId_ = 0;
}

void TerrainCollider::onEnable() {
    Collider::onEnable();
    // Dropping an earlier registration first keeps a single listener, attached to the data the
    // terrain has now.
    unlisten();
    listen();
}

void TerrainCollider::onDisable() {
    unlisten();
    Collider::onDisable();
}

GW_REGISTER_COMPONENT(BoxCollider);
GW_REGISTER_COMPONENT(SphereCollider);
GW_REGISTER_COMPONENT(CapsuleCollider);
GW_REGISTER_COMPONENT(MeshCollider);
GW_REGISTER_COMPONENT(TerrainCollider);

}  // namespace gw
