#pragma once
// Base of everything the engine owns (objects and components) and the handle that reads as empty once
// its target is destroyed. Game code keeps Ref<T> across frames, never raw pointers.

#include <cstdint>
#include <memory>
#include <type_traits>

namespace gw {

class Object {
public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    virtual ~Object() { *alive_ = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once destruction has run (the memory may still be held until the frame ends).
    bool alive() const { return *alive_; }
    // True from the destroy request until destruction runs.
    bool destroying() const { return destroying_; }
    uint64_t instanceId() const { return id_; }
    const std::shared_ptr<bool>& aliveToken() const { return alive_; }

protected:
    void markDead() { *alive_ = false; }

private:
    friend class Engine;
    std::shared_ptr<bool> alive_;
    uint64_t id_ = nextId();
    bool destroying_ = false;
    static uint64_t nextId() {
        static uint64_t counter = 0;
        return ++counter;
    }
};

// A liveness-checked reference. Compares equal by target; an empty handle equals nullptr.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), alive_(p ? p->aliveToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return (alive_ && *alive_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_ = nullptr; alive_.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace gw
