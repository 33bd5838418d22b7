/*
 * Keeps activity flags, tree links and poses, and tells the engine when a change affects what
 * should run. Flags and links are updated first, so the engine sees the finished state when it is
 * called. Pose setters store local values and end in invalidate(), which marks the whole subtree;
 * localToWorld() rebuilds a matrix on the next read. Delayed calls live in the engine's invocation
 * list, which the behaviour methods here append to and scan directly. Messages take a snapshot of
 * Ref handles before delivery, because a receiver may change the objects being visited.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace gw {

// ---- Component / Behaviour -------------------------------------------------------------------------

const std::string& Component::typeName() const { return ComponentRegistry::nameOf(typeid(*this)); }

Behaviour::~Behaviour() = default;

// The number picks the engine list: 0 update, 1 lateUpdate, 2 fixedUpdate. An override must not
// call its base version, since that call reports the hook as not overridden.
void Behaviour::update() { gameObject().engine().hookNotOverridden(*this, 0); }
void Behaviour::lateUpdate() { gameObject().engine().hookNotOverridden(*this, 1); }
void Behaviour::fixedUpdate() { gameObject().engine().hookNotOverridden(*this, 2); }
bool Behaviour::receiveMessage(std::string_view, const std::any&) { return false; }

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && alive() && gameObject().activeInHierarchy();
}

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // While the object is inactive or being destroyed only the flag is recorded, and the engine is
    // not called.
    if (!alive() || destroying() || !gameObject().activeInHierarchy()) return;
    Engine& e = gameObject().engine();
    if (on) {
        e.enableBehaviour(*this);
    } else {
        e.disableBehaviour(*this);
    }
}

RoutineId Behaviour::startRoutine(Routine r) {
    if (!isActiveAndEnabled()) {
        Log::warning("A routine cannot start on '" + name() + "': the behaviour is inactive.");
        // Engine ids start at 1, so 0 tells the caller that nothing was started.
        return 0;
    }
    return gameObject().engine().startRoutine(*this, std::move(r));
}

void Behaviour::stopRoutine(RoutineId id) { gameObject().engine().stopRoutine(id); }
void Behaviour::stopAllRoutines() { gameObject().engine().stopRoutines(*this); }

void Behaviour::invoke(std::string_view method, float delay) { invokeRepeating(method, delay, 0.f); }

void Behaviour::invokeRepeating(std::string_view method, float delay, float rate) {
    Engine& e = gameObject().engine();
    // The due time is absolute: a delay of 2 requested at time 10 is stored as 12. A rate of 0
    // marks a single call.
    e.invocations_.push_back({Ref<Behaviour>(this), std::string(method), e.time().time + delay, rate});
}

void Behaviour::cancelInvoke(std::string_view method) {
    auto& v = gameObject().engine().invocations_;
    // Entries are emptied rather than erased, so cancelling never shifts the list under code that
    // is walking it. An emptied entry no longer matches in isInvoking().
    for (auto& i : v)
        if (i.target.get() == this && i.method == method) i.target.reset();
}

void Behaviour::cancelInvoke() {
    for (auto& i : gameObject().engine().invocations_)
        if (i.target.get() == this) i.target.reset();
}

bool Behaviour::isInvoking(std::string_view method) const {
    for (auto& i : gameObject().engine().invocations_)
        if (i.target.get() == this && i.method == method) return true;
    return false;
}

// ---- Transform -------------------------------------------------------------------------------------

void Transform::invalidate() {
    worldDirty_ = true;
    changed_ = true;
    ++version_;
    // The walk does not stop at children that are already dirty, because version_ must rise for
    // each descendant on every change. A pose change therefore costs time in proportion to the
    // subtree.
    for (Transform* c : children_) c->invalidate();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPos_ = p;
    invalidate();
}

void Transform::setLocalRotation(const Quat& q) {
    localRot_ = glm::normalize(q);
    invalidate();
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    invalidate();
}

// Sets both parts with one invalidate(), so the subtree is walked once and version_ rises by one
// instead of two.
void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    localPos_ = p;
    localRot_ = glm::normalize(q);
    invalidate();
}

const Mat4& Transform::localToWorld() const {
    if (worldDirty_) {
        // Read right to left: scale, then rotate, then move. With scale 2 and position (5,0,0),
        // the local point (1,0,0) becomes (2,0,0) and then (7,0,0).
        Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
        // The recursion climbs only as far as the first ancestor whose matrix is still valid.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p);
}

// Multiplies quaternions up to the root instead of reading the matrix, so scale never distorts the
// result. Nothing is cached here.
Quat Transform::rotation() const { return parent_ ? glm::normalize(parent_->rotation() * localRot_) : localRot_; }

void Transform::setRotation(const Quat& q) {
    // World rotation is parent times local, so the local value is the parent's inverse times the
    // wanted one; the factors cannot be swapped.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        setLocalPositionAndRotation(Vec3(parent_->worldToLocal() * Vec4(p, 1)), glm::inverse(parent_->rotation()) * q);
    } else {
        setLocalPositionAndRotation(p, q);
    }
}

// Multiplies scales per axis and ignores rotations between levels, so it is exact only when the
// axes line up. A child scale of 3 under a parent scale of 2 gives 6.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

// A fourth component of 1 lets the matrix's translation apply, as a point needs; the vector
// versions pass 0 to leave it out.
Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0)); }
Vec3 Transform::inverseTransformVector(const Vec3& v) const { return Vec3(worldToLocal() * Vec4(v, 0)); }

void Transform::translate(const Vec3& d, Space space) {
    // Self space only rotates the offset, so the distance moved is in world units whatever the
    // scale.
    setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::rotate(const Vec3& e, Space space) {
    Quat q = eulerToQuat(e);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world axes.
        setLocalRotation(localRot_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotate(const Vec3& ax, float degrees, Space space) {
    Quat q = angleAxis(degrees, ax);
    if (space == Space::Self) {
        setLocalRotation(localRot_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotateAround(const Vec3& point, const Vec3& ax, float degrees) {
    Quat q = angleAxis(degrees, ax);
    // Turns the offset from the pivot, then adds the pivot back. With pivot (2,0,0), position
    // (3,0,0) and 180 degrees about the y axis, the offset (1,0,0) becomes (-1,0,0) and the result
    // is (1,0,0).
    Vec3 p = point + q * (position() - point);
    setPositionAndRotation(p, q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 f = target - position();
    // A target at practically the same place gives no direction, so the rotation is left alone.
    if (glm::length(f) < 1e-6f) return;
    setRotation(lookRotation(f, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Counts a transform as its own child, which is how setParent() also refuses to parent an object
// to itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Each part matches the first living direct child of that name, active or not. Empty parts and "."
// are skipped and ".." climbs, so "../b" finds a sibling and an empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!t->parent_) return nullptr;
            t = t->parent_;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->alive() && c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    if (!parent_) {
        // Roots have no sibling list, so their index comes from the scene's root list, which is
        // built anew for each call.
        auto roots = gameObject().scene() ? gameObject().scene()->rootObjects() : std::vector<GameObject*>{};
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& v = parent_->children_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // The clamp comes after the erase, when the list is one shorter. Moving a to index 1 in a, b,
    // c leaves b, c and then gives b, a, c.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    parent_->changed_ = true;
}

void Transform::detachChildren() {
    // setParent() erases from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->setParent(nullptr);
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->isChildOf(*this)) {
        Log::error("Cannot parent '" + name() + "' to its own descendant '" + p->name() + "'.");
        return;
    }
    // The world pose and the active state must be read before the link changes, as both depend on
    // the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::find(v.begin(), v.end(), this));
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        go.scene_ = p->gameObject().scene_;
        // Children follow their parent's scene.
        std::vector<GameObject*> sub;
        // Inactive descendants are included, so the whole subtree ends up in one scene. Without a
        // new parent the scene stays as it was.
        go.collect(sub, true);
        for (GameObject* o : sub) o->scene_ = go.scene_;
    }
    if (worldPositionStays) {
        if (p) {
            localPos_ = Vec3(p->worldToLocal() * Vec4(wp, 1));
            localRot_ = glm::normalize(glm::inverse(p->rotation()) * wr);
            Vec3 ps = p->lossyScale();
            // Dividing undoes the product in lossyScale(): world scale 6 under a parent scale of 2
            // gives 3. An axis where the parent's scale is 0 keeps the world value instead of
            // dividing by zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPos_ = wp;
            localRot_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values were kept, since the world pose now follows another
    // parent.
    invalidate();
    bool nowActive = go.activeInHierarchy();
    if (wasActive != nowActive) go.engine().activateTree(go, nowActive);
}

// ---- GameObject ------------------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    // The Transform is put in directly as the first component, because addComponent() refuses one.
    // components_ owns it and transform_ is only a shortcut.
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("Layer " + std::to_string(layer) + " of '" + name_ + "' is outside 0..31.");
        return;
    }
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Under an inactive parent the switch changes nothing in effect, so only the flag is stored.
    bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy();
    activeSelf_ = on;
    if (parentActive && alive() && !destroying()) engine_->activateTree(*this, on);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    if (dynamic_cast<Transform*>(c.get())) {
        Log::error("'" + name_ + "' already has a Transform.");
        return nullptr;
    }
    // The owner and the list entry must be in place before the engine hears of the component. A
    // refused component is destroyed together with its unique_ptr.
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->componentAdded(*raw);
    return raw;
}

Component* GameObject::addComponent(const std::string& typeName) {
    auto c = ComponentRegistry::create(typeName);
    if (!c) {
        Log::error("Unknown component type '" + typeName + "'.");
        return nullptr;
    }
    return addComponent(std::move(c));
}

void GameObject::collect(std::vector<GameObject*>& out, bool includeInactive) const {
    // An inactive object cuts off its whole subtree. Only its own flag is tested, not those of its
    // ancestors. Parents come before their children in the output.
    if (!includeInactive && !activeSelf_) return;
    out.push_back(const_cast<GameObject*>(this));
    for (Transform* c : transform_->children()) c->gameObject().collect(out, includeInactive);
}

bool GameObject::sendMessage(std::string_view name, const std::any& arg) {
    if (!alive() || !activeInHierarchy()) return false;
    // A receiver may add or destroy components, so delivery uses this snapshot and skips targets
    // that are gone. Disabled behaviours are called too.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    bool any = false;
    for (auto& t : targets)
        if (Behaviour* b = t.get()) any |= b->receiveMessage(name, arg);
    return any;
}

bool GameObject::broadcastMessage(std::string_view name, const std::any& arg) {
    std::vector<GameObject*> objs;
    collect(objs, false);
    std::vector<Ref<GameObject>> refs(objs.begin(), objs.end());
    bool any = false;
    // sendMessage() tests activity again, so an object switched off by an earlier receiver is
    // passed over.
    for (auto& r : refs)
        if (GameObject* o = r.get()) any |= o->sendMessage(name, arg);
    return any;
}

bool GameObject::sendMessageUpwards(std::string_view name, const std::any& arg) {
    bool any = false;
    // An inactive object on the way handles nothing, but the climb goes on to its ancestors.
    for (Transform* t = transform_; t; t = t->parent()) any |= t->gameObject().sendMessage(name, arg);
    return any;
}

}  // namespace gw
