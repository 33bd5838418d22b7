#pragma once
// Timed routines: C++20 coroutines owned by a behaviour and resumed by the engine once per frame,
// after the update hooks.
//
//     Routine Setup() {
//         co_await seconds(0.5f);
//         auto op = engine().loadSceneAsync("map0", LoadMode::Additive);
//         co_await op;
//         co_await until([&] { return ready; });
//         co_await Child();   // runs the child to its end first
//     }

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace gw {

class AsyncOperation;
using RoutineId = uint64_t;

struct WaitFrame {};
struct WaitFixedStep {};
struct WaitSeconds {
    float seconds;
    bool unscaled;
};
struct WaitUntil {
    std::function<bool()> condition;
};

inline WaitFrame nextFrame() { return {}; }
// Waits for the next physics step (or the next frame when none runs).
inline WaitFixedStep nextFixedStep() { return {}; }
inline WaitSeconds seconds(float s) { return {s, false}; }
inline WaitSeconds realSeconds(float s) { return {s, true}; }
inline WaitUntil until(std::function<bool()> f) { return {std::move(f)}; }
inline WaitUntil whileTrue(std::function<bool()> f) {
    return {[f = std::move(f)] { return !f(); }};
}

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, FixedStep, Seconds, RealSeconds, Until, Async, Child };
        Wait wait = Wait::None;
        double wakeAt = 0;
        int frame = 0;
        int fixedStep = 0;
        std::function<bool()> condition;
        std::shared_ptr<AsyncOperation> op;
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitFrame);
        std::suspend_always await_transform(WaitFixedStep);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(std::shared_ptr<AsyncOperation> op);
        std::suspend_always await_transform(Routine child);
        ~promise_type();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return bool(h_); }

    // Resumes as far as the waits allow; true once the routine has finished.
    static bool advance(Handle h);

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

}  // namespace gw
