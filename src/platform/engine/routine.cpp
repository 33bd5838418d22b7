/*
 * Records what a coroutine waits for and resumes it once that wait is met. Each co_await selects
 * an await_transform overload, which stores the kind of wait and its data in the promise and
 * suspends. Routine::advance later tests that record, clears it and resumes. A routine awaiting
 * another holds the child's handle in its promise, so destroying the outer one destroys the chain
 * below it.
 */
#include "platform/engine/routine.h"

#include <exception>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gw {

using P = Routine::promise_type;

// Swallowing the exception lets the coroutine reach its final suspend point, so advance reports it
// as finished.
void P::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine stopped by an unknown exception");
    }
}

std::suspend_always P::await_transform(WaitFrame) {
    wait = Wait::Frame;
    frame = Time::frameCount();
    return {};
}

std::suspend_always P::await_transform(WaitFixedStep) {
    wait = Wait::FixedStep;
    frame = Time::frameCount();
    // Both counters are kept so that ready can give up on a physics step: a wait begun in frame 10
    // ends by frame 12 even if none ran.
    fixedStep = Engine::current().fixedStepCount();
    return {};
}

std::suspend_always P::await_transform(WaitSeconds w) {
    wait = w.unscaled ? Wait::RealSeconds : Wait::Seconds;
    wakeAt = (w.unscaled ? Time::unscaledTime() : Time::timeAsDouble()) + w.seconds;
    return {};
}

std::suspend_always P::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    return {};
}

std::suspend_always P::await_transform(std::shared_ptr<AsyncOperation> o) {
    wait = Wait::Async;
    op = std::move(o);
    return {};
}

std::suspend_always P::await_transform(Routine c) {
    wait = Wait::Child;
    // release stops the parameter's destructor from destroying the frame that this promise now
    // owns.
    child = c.release();
    return {};
}

P::~promise_type() {
    if (child) child.destroy();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace {
bool ready(P& p) {
    switch (p.wait) {
        case P::Wait::None: return true;
        case P::Wait::Frame: return Time::frameCount() > p.frame;
        case P::Wait::FixedStep:
            return Engine::current().fixedStepCount() > p.fixedStep || Time::frameCount() > p.frame + 1;
        case P::Wait::Seconds: return Time::timeAsDouble() >= p.wakeAt;
        case P::Wait::RealSeconds: return Time::unscaledTime() >= p.wakeAt;
        case P::Wait::Until: return !p.condition || p.condition();
        case P::Wait::Async: return !p.op || p.op->isDone();
        case P::Wait::Child: return false;
    }
    return true;
}
}  // namespace

bool Routine::advance(Handle h) {
    if (!h || h.done()) return true;
    for (;;) {
        P& p = h.promise();
        if (p.wait == P::Wait::Child) {
            if (!advance(p.child)) return false;
            p.child.destroy();
            // Cleared so that ~promise_type does not destroy the finished child a second time.
            p.child = {};
        } else if (!ready(p)) {
            return false;
        }
        // The old wait must go before resume, because the coroutine writes its next one into these
        // same fields.
        p.wait = P::Wait::None;
        p.condition = nullptr;
        p.op.reset();
        h.resume();
        if (h.done()) return true;
        // A child routine runs at once up to its first wait; anything else waits for a later pass.
        if (p.wait != P::Wait::Child) return false;
    }
}

}  // namespace gw
