/*
 * Builds the object tree of a scene out of GameObjects, which own their components, and
 * Transforms, which link the objects into parents and children. Every object gets its Transform on
 * construction, so searches, messages and activity checks can walk the tree through it. Component
 * lookups try dynamic_cast on the living components in the order they were added, so asking for a
 * base class finds derived types as well. Behaviours add the hooks, routines and delayed calls
 * that the engine drives. The template bodies come last because they need the complete types.
 */
#pragma once
// Scene objects and their components.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/reflect.h"
#include "platform/engine/routine.h"

namespace gw {

// The engine's header includes this one, so its types are only declared here, and code that uses
// their members belongs in the source file.
class Engine;
class Scene;
class GameObject;
class Transform;
class Collider;
struct Collision;

// A component has no owner until GameObject::addComponent() sets one. The accessors below go
// through the owner without a check, so a component's constructor must not call them; onCreate()
// is the earliest hook for such work.
class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;
    // The registered type name ("" for unregistered types).
    const std::string& typeName() const;

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // Editable fields, for content and debugging.
    virtual void visit(FieldVisitor&) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class ContentLoader;
    GameObject* gameObject_ = nullptr;
};

// A component with an enabled flag and engine hooks. Only hooks a type overrides cost anything per
// frame: the base update hooks take their behaviour off the engine's lists on their first call.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update();
    virtual void lateUpdate();
    virtual void fixedUpdate();
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onApplicationQuit() {}
    // Named messages and calls by name. Return true when the name was handled.
    virtual bool receiveMessage(std::string_view name, const std::any& arg);

    // Timed routines owned by this behaviour; they stop when it is disabled or destroyed. The routine
    // runs at once up to its first wait.
    RoutineId startRoutine(Routine r);
    // Only the id is passed on, without this behaviour, so the call is not limited to routines it
    // owns.
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Calls receiveMessage(name) after `delay` seconds of game time, then every `rate` seconds when rate > 0.
    void invoke(std::string_view method, float delay);
    // The first call comes after `delay`, not after `rate`. Each request adds its own entry, so
    // asking twice for the same name gives two series of calls.
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    bool started() const { return started_; }

private:
    friend class Engine;
    friend class ContentLoader;
    // This is the behaviour's own switch; it keeps its value while the object is inactive.
    bool enabled_ = true;
    bool created_ = false;   // onCreate ran
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool started_ = false;
    bool startQueued_ = false;
    // 7 is binary 111, so all three hooks start out as presumed overridden. A value of 5, binary
    // 101, would mean that only lateUpdate is known not to be.
    unsigned hooks_ = 7;  // bits: update, lateUpdate, fixedUpdate still believed overridden
    int slots_[3] = {-1, -1, -1};
};

// Parent and child pointers do not own anything: the engine's object list holds the objects, and
// each object holds its Transform. Both ends of a link must change together, which is the work of
// setParent().
class Transform final : public Component {
public:
    enum class Space { Self, World };

    Transform* parent() const { return parent_; }
    // Keeps the world pose unless worldPositionStays is false.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    bool isChildOf(const Transform& other) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    // This is the live list, not a copy. Reparenting or reordering children while looping over it
    // invalidates the loop, so copy it first as detachChildren() does.
    const std::vector<Transform*>& children() const { return children_; }
    // "name" or "a/b/c" below this transform; nullptr when missing.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    // The index is deliberately too large: setSiblingIndex() clamps it to the end of the list.
    // With three children the list holds two after the erase, so the index becomes 2.
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    void detachChildren();

    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(const Quat& q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    // Only the quaternion is stored, so the angles read back may differ from those that were set
    // while describing the same rotation.
    Vec3 localEulerAngles() const { return quatToEuler(localRot_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }
    void setLocalPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 lossyScale() const;

    // The three axes come from the rotation alone, so scale does not change their length.
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    Vec3 forward() const { return rotation() * axis::forward; }
    void setForward(const Vec3& f) { setRotation(lookRotation(f)); }

    const Mat4& localToWorld() const;
    // The inverse is computed on every call and not cached; keep the result when converting many
    // points.
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    // Rotates only, so the length is kept, whereas transformVector() also applies scale. Under a
    // uniform scale of 3, a vector of length 1 stays 1 here and becomes 3 there.
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 transformVector(const Vec3& v) const;
    Vec3 inverseTransformVector(const Vec3& v) const;

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = axis::up);
    void lookAt(const Transform& target, const Vec3& worldUp = axis::up) { lookAt(target.position(), worldUp); }

    // Set whenever this transform or an ancestor moves; cleared by whoever reads it.
    bool hasChanged() const { return changed_; }
    // There is one flag for all readers, so clearing it hides the change from the others. Code
    // that must not disturb them can remember version() and compare.
    void setHasChanged(bool v) { changed_ = v; }
    // Increases on every change of the world pose; cheap change detection for engine services.
    uint64_t version() const { return version_; }

private:
    friend class GameObject;
    friend class Engine;
    void invalidate();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    // Mutable because const readers such as position() refresh the cache. A read may therefore
    // write, here and in the ancestors, which matters if several threads read the same tree.
    mutable Mat4 world_{1};
    mutable bool worldDirty_ = true;
    bool changed_ = true;
    uint64_t version_ = 0;
};

// The constructor is private, so objects are made by the engine and the other friends, which also
// set the scene and the list slot.
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; others are refused with a log line
    // The object's own switch, which can be true while an inactive ancestor keeps the object from
    // running; activeInHierarchy() takes the ancestors into account.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args);
    Component* addComponent(std::unique_ptr<Component> c);
    // By registered type name; nullptr when unknown.
    Component* addComponent(const std::string& typeName);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    // The raw list in the order of adding, Transform first. Unlike the lookups, it does not filter
    // out components that are no longer alive.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls receiveMessage on every behaviour of this object; no receiver is needed.
    bool sendMessage(std::string_view name, const std::any& arg = {});
    // The same on this object and all its descendants.
    bool broadcastMessage(std::string_view name, const std::any& arg = {});
    // The same on this object and all its ancestors.
    bool sendMessageUpwards(std::string_view name, const std::any& arg = {});

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class ContentLoader;
    GameObject(Engine& engine, std::string name);
    void collect(std::vector<GameObject*>& out, bool includeInactive) const;

    Engine* engine_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activating_ = false;
    size_t slot_ = 0;  // index in the engine's object list
    Transform* transform_ = nullptr;
    // The order decides which match getComponent() returns and in which order messages arrive.
    // Each component is allocated on its own, so pointers to it stay valid when the vector grows.
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ------------------------------------------------------------------------------------

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    // Stops at compile time what the unique_ptr overload can only refuse at run time.
    static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
    // The cast is valid because the object was just created as a T. The unique_ptr argument
    // selects the non-template overload, which does the registration.
    return static_cast<T*>(addComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
}

template <class T>
T* GameObject::getComponent() const {
    // The Transform is known already, so its lookup costs no search.
    if constexpr (std::is_same_v<T, Transform>) return transform_;
    for (const auto& c : components_)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    // One component can match several queries: asking for Component itself returns every living
    // one, the Transform included.
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->alive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    // Depth first: the whole subtree of the first child is searched before the second child, so a
    // match in a grandchild can win over one in a later child.
    for (Transform* ch : transform_->children())
        if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> objs;
    // Objects are listed first, parents before children, and then each adds its matches in
    // component order.
    collect(objs, includeInactive);
    std::vector<T*> out;
    for (GameObject* o : objs)
        for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    // The search starts at this object, not its parent, and does not look at activity, so inactive
    // ancestors can supply the result.
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

// These forward to the owning object, so a component that asks for its own type may get itself
// back.
template <class T>
T* Component::getComponent() const { return gameObject_->getComponent<T>(); }
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const { return gameObject_->getComponentInParent<T>(); }
template <class T>
std::vector<T*> Component::getComponents() const { return gameObject_->getComponents<T>(); }
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return gameObject_->getComponentsInChildren<T>(includeInactive);
}

// Defined down here because the bodies need the complete GameObject; inline lets several source
// files include them.
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::name() const { return gameObject_->name(); }
inline const std::string& Component::tag() const { return gameObject_->tag(); }
inline bool Component::compareTag(std::string_view t) const { return gameObject_->compareTag(t); }

namespace detail {
// Null empties the slot and counts as success. An object without a matching component also leaves
// the slot empty but returns false, so the caller can tell clearing from a mismatch.
template <class T>
bool RefSlotT<T>::assign(GameObject* go) {
    if (!go) {
        r_.reset();
        return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        r_ = Ref<T>(go);
        return true;
    } else {
        T* c = go->getComponent<T>();
        r_ = Ref<T>(c);
        return c != nullptr;
    }
}
// Here null returns false, unlike in assign(). A slot for a GameObject takes the component's
// owner; other slots accept the component only if it is of the wanted type.
template <class T>
bool RefSlotT<T>::assignComponent(Component* c) {
    if constexpr (std::is_same_v<T, GameObject>) {
        r_ = Ref<T>(c ? &c->gameObject() : nullptr);
        return c != nullptr;
    } else {
        T* t = dynamic_cast<T*>(c);
        r_ = Ref<T>(t);
        return t != nullptr;
    }
}
template <class T>
const char* RefSlotT<T>::wantedType() const {
    if constexpr (std::is_same_v<T, GameObject>) {
        return "GameObject";
    } else if constexpr (std::is_same_v<T, Transform>) {
        return "Transform";
    } else {
        const std::string& n = ComponentRegistry::nameOf(typeid(T));
        // An empty name means the type is not registered, so a general word stands in for it. The
        // pointer refers to the registry's own string, not to a local copy.
        return n.empty() ? "Component" : n.c_str();
    }
}
}  // namespace detail

}  // namespace gw
