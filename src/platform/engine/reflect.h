/*
 * Turns a call such as v("speed", speed) into a typed virtual call on a FieldVisitor. The call
 * operator picks the route at compile time: plain values go straight to a field() overload, while
 * references, nested structs and lists of either are wrapped in a small slot object that hides
 * their template type. Visitors thus work on the component's own members, not on copies. The
 * registry at the end ties component names and types to factories, with static registrar objects
 * making the entries.
 */
#pragma once
// Field descriptions. Each component type lists its editable fields once:
//
//     void visit(FieldVisitor& v) override { v("speed", speed); v("target", target); }
//
// The same list loads content, resolves references and prints objects for debugging.

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gw {

class GameObject;
class Component;
class FieldVisitor;

// A plain struct with fields of its own, used inside lists and as nested fields.
template <class T>
concept Visitable = requires(T& t, FieldVisitor& v) { t.visit(v); };

// Type-erased views of reference fields, so that visitors need no templates.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    // Point at `go` (or its first component of the wanted type); false if it has none.
    virtual bool assign(GameObject* go) = 0;
    virtual bool assignComponent(Component* c) = 0;
    virtual Object* target() const = 0;
    virtual void clear() = 0;
    virtual const char* wantedType() const = 0;
};

class RefListSlot {
public:
    virtual ~RefListSlot() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    // The returned slot refers to an element inside the list, so a resize() may leave it dangling;
    // fetch a new one afterwards.
    virtual std::unique_ptr<RefSlot> at(size_t i) = 0;
};

class StructListSlot {
public:
    virtual ~StructListSlot() = default;
    virtual size_t size() const = 0;
    virtual void resize(size_t n) = 0;
    // Struct elements get no slot of their own: the visitor is handed to element i, which reports
    // its fields to it.
    virtual void visitAt(size_t i, FieldVisitor& v) = 0;
};

class StructSlot {
public:
    virtual ~StructSlot() = default;
    virtual void visit(FieldVisitor& v) = 0;
};

namespace detail {
template <class T>
class RefSlotT;
template <class T>
class RefListSlotT;
template <class T>
class StructListSlotT;
template <class T>
class StructSlotT;
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct ListOf {
    static constexpr bool value = false;
};
// True only for vectors whose elements need a slot, that is Ref<T> or a struct with visit().
// std::vector<int> gives false and so reaches its own field() overload.
template <class T>
struct ListOf<std::vector<T>> {
    static constexpr bool value = IsRef<T>::value || Visitable<T>;
};
}  // namespace detail

// Values come by non-const reference, so one interface serves visitors that read and visitors that
// write. That also rules out conversions: a short member, for example, does not compile, because
// it cannot bind to int&.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, double& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Vec4& v) = 0;
    virtual void field(const char* name, Quat& v) = 0;  // Euler degrees in content
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<Vec3>& v) = 0;
    virtual void field(const char* name, std::vector<bool>& v) = 0;
    virtual void ref(const char* name, RefSlot& slot) = 0;
    virtual void refList(const char* name, RefListSlot& slot) = 0;
    virtual void structList(const char* name, StructListSlot& slot) = 0;
    virtual void structField(const char* name, StructSlot& slot) = 0;

    template <class T>
    void operator()(const char* name, T& v);
};

// ---- templates ------------------------------------------------------------------------------------

namespace detail {
// Holds a reference to the field, so clear() resets the component's own member. The slot must not
// outlive that field.
template <class T>
class RefSlotT final : public RefSlot {
public:
    explicit RefSlotT(Ref<T>& r) : r_(r) {}
    bool assign(GameObject* go) override;
    bool assignComponent(Component* c) override;
    Object* target() const override { return r_.get(); }
    void clear() override { r_.reset(); }
    const char* wantedType() const override;

private:
    Ref<T>& r_;
};

template <class T>
class RefListSlotT final : public RefListSlot {
public:
    explicit RefListSlotT(std::vector<Ref<T>>& v) : v_(v) {}
    size_t size() const override { return v_.size(); }
    void resize(size_t n) override { v_.resize(n); }
    std::unique_ptr<RefSlot> at(size_t i) override { return std::make_unique<RefSlotT<T>>(v_[i]); }

private:
    std::vector<Ref<T>>& v_;
};

template <class T>
class StructListSlotT final : public StructListSlot {
public:
    explicit StructListSlotT(std::vector<T>& v) : v_(v) {}
    size_t size() const override { return v_.size(); }
    // Growing adds value-initialised elements and shrinking drops those at the end, so T needs a
    // default constructor.
    void resize(size_t n) override { v_.resize(n); }
    void visitAt(size_t i, FieldVisitor& v) override { v_[i].visit(v); }

private:
    std::vector<T>& v_;
};

template <class T>
class StructSlotT final : public StructSlot {
public:
    explicit StructSlotT(T& t) : t_(t) {}
    void visit(FieldVisitor& v) override { t_.visit(v); }

private:
    T& t_;
};
}  // namespace detail

// The two overloads split lists by element: Ref elements go to refList(), structs to structList().
// They are declared ahead of operator(), which calls them.
template <class T>
    requires detail::IsRef<T>::value
void visitList(FieldVisitor& v, const char* name, std::vector<T>& list);
template <Visitable T>
void visitList(FieldVisitor& v, const char* name, std::vector<T>& list);

// The special kinds are tested first and the rest falls to field(). Slots are locals here, so a
// visitor must be done with one when ref() or structField() returns.
template <class T>
void FieldVisitor::operator()(const char* name, T& v) {
    if constexpr (std::is_enum_v<T>) {
        // An enum travels as an int and is written back afterwards: a visitor that sets i to 2
        // gives the field the enum value 2, and one that only reads leaves it unchanged.
        int i = static_cast<int>(v);
        field(name, i);
        v = static_cast<T>(i);
    } else if constexpr (detail::IsRef<T>::value) {
        // get() yields a pointer to the referenced type; removing the pointer recovers the
        // parameter that RefSlotT needs.
        detail::RefSlotT<std::remove_pointer_t<decltype(v.get())>> slot(v);
        ref(name, slot);
    } else if constexpr (detail::ListOf<T>::value) {
        visitList(*this, name, v);
    } else if constexpr (Visitable<T>) {
        detail::StructSlotT<T> slot(v);
        structField(name, slot);
    } else {
        field(name, v);
    }
}

template <class T>
    requires detail::IsRef<T>::value
void visitList(FieldVisitor& v, const char* name, std::vector<T>& list) {
    // list[0] stands inside decltype and is never evaluated, so an empty list is fine.
    detail::RefListSlotT<std::remove_pointer_t<decltype(list[0].get())>> slot(list);
    v.refList(name, slot);
}

template <Visitable T>
void visitList(FieldVisitor& v, const char* name, std::vector<T>& list) {
    detail::StructListSlotT<T> slot(list);
    v.structList(name, slot);
}

// ---- registry -------------------------------------------------------------------------------------

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void add(const std::string& name, std::type_index type, Factory f);
    static std::unique_ptr<Component> create(const std::string& name);
    static bool has(const std::string& name);
    static const std::string& nameOf(std::type_index type);  // "" when unregistered
    static std::vector<std::string> names();
};

// Registers T as a side effect of construction. The factory needs T to be default-constructible
// and convertible to Component by pointer.
template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        ComponentRegistry::add(name, typeid(T), [] { return std::unique_ptr<Component>(new T()); });
    }
};

// Defines a static object, so registration happens during static initialisation. Name becomes both
// the registered string and part of the variable's name, so it must be a plain identifier.
#define GW_REGISTER_COMPONENT_AS(Type, Name) \
    static const ::gw::ComponentRegistrar<Type> gw_registrar_##Name(#Name)
// Uses the type as its own name, so a type written with a namespace prefix needs the longer form,
// as in GW_REGISTER_COMPONENT_AS(ui::Panel, Panel).
#define GW_REGISTER_COMPONENT(Type) GW_REGISTER_COMPONENT_AS(Type, Type)

}  // namespace gw
