/*
 * Drives a game-object world frame by frame: step() turns one frame delta into fixed steps,
 * starts, updates, routine resumes, invocations and late updates, then settles destruction. The
 * Time functions read the clock of the engine held in g_current. Behaviours go through onCreate,
 * onEnable and start before the list passes call them, and leave through disableBehaviour and
 * onDestroy. Destruction has two stages: hooks run and things are marked dead first, while the
 * graveyard holds their memory until flushDestroyed. Hooks may create, disable or destroy almost
 * anything, so loops here work on snapshots, indices or weak references and recheck state after a
 * call.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace gw {
namespace {
// Engines nest like a stack: each constructor saves the former value in previous_ and the
// destructor puts it back.
Engine* g_current = nullptr;
// Index lists_, slots_ and listDirty_, and also give the bit numbers in Behaviour::hooks_, so the
// loops up to 3 depend on these values.
constexpr int kUpdate = 0, kLate = 1, kFixed = 2;
}  // namespace

// ---- Time facade -----------------------------------------------------------------------------------

float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    if (!g_current) return 0;
    const TimeState& t = g_current->time();
    // Within a fixed step the clock reads fixed time, so fixedUpdate sees equal increments
    // whatever the frame length.
    return t.inFixedStep ? t.fixedTime : t.time;
}
float Time::unscaledTime() { return g_current ? static_cast<float>(g_current->time().unscaledTime) : 0.f; }
float Time::deltaTime() { return g_current ? g_current->time().deltaTime : 0.f; }
float Time::unscaledDeltaTime() { return g_current ? g_current->time().unscaledDeltaTime : 0.f; }
float Time::fixedDeltaTime() { return g_current ? g_current->time().fixedDeltaTime : 0.035f; }
void Time::setFixedDeltaTime(float step) {
    if (!g_current) return;
    // The negated test also refuses NaN, which a plain "step <= 0.0001f" would let through.
    if (!(step > 0.0001f)) {
        Log::error("A physics step of " + std::to_string(step) + " s is refused.");
        return;
    }
    g_current->time().fixedDeltaTime = step;
}
float Time::fixedTime() { return g_current ? static_cast<float>(g_current->time().fixedTime) : 0.f; }
float Time::timeScale() { return g_current ? g_current->time().timeScale : 1.f; }
void Time::setTimeScale(float s) {
    if (!g_current) return;
    // A negative scale becomes 0, which halts scaled time. Infinity and NaN fall back to 1;
    // std::max alone would let infinity through.
    g_current->time().timeScale = std::isfinite(s) ? std::max(0.f, s) : 1.f;
}
int Time::frameCount() { return g_current ? g_current->time().frameCount : 0; }

// ---- Scene -----------------------------------------------------------------------------------------

std::vector<GameObject*> Scene::rootObjects() const {
    // Scenes keep no object list, so this scans the engine's whole table. The result is a separate
    // vector, which lets unloadScene destroy objects while walking it.
    std::vector<GameObject*> out;
    for (const auto& o : engine_->objects_)
        if (o && o->alive() && o->scene_ == this && !o->transform().parent()) out.push_back(o.get());
    return out;
}

// ---- Engine ----------------------------------------------------------------------------------------

Engine::Engine() {
    previous_ = g_current;
    g_current = this;
    // Scene queries and unloading recognise this scene by pointer, not by its name.
    persistent_ = newScene("DontDestroyOnLoad");
    active_ = newScene("Untitled");
}

Engine::~Engine() {
    // Tear everything down with the usual hooks so behaviours can release what they hold.
    std::vector<GameObject*> roots;
    // Roots are gathered before any is destroyed, because the hooks may add objects and reallocate
    // objects_.
    for (auto& o : objects_)
        if (o && o->alive() && !o->transform().parent()) roots.push_back(o.get());
    for (GameObject* r : roots) destroyNow(*r);
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    flushDestroyed();
    // Services go after the objects, since destroyNow still reports each component and object to
    // them.
    services_.clear();
    if (g_current == this) g_current = previous_;
}

// Requires a live engine; code that may run without one uses currentOrNull().
Engine& Engine::current() { return *g_current; }
Engine* Engine::currentOrNull() { return g_current; }

Scene* Engine::newScene(const std::string& name) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->handle_ = nextSceneHandle_++;
    s->engine_ = this;
    scenes_.push_back(std::move(s));
    return scenes_.back().get();
}

GameObject* Engine::adoptObject(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    // slot_ must equal the object's index in objects_: destroyNow uses it to take ownership out of
    // the table.
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(go));
    return raw;
}

GameObject* Engine::createObject(std::string name, Transform* parent) {
    GameObject* go = adoptObject(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    go->scene_ = active_;
    if (parent) go->transform().setParent(parent, false);
    return go;
}

void Engine::componentAdded(Component& c) {
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    GameObject& go = c.gameObject();
    // On an inactive object nothing runs yet. created_ stays false, and activateTree calls
    // onCreate once the object becomes active.
    if (go.activating_ || !go.activeInHierarchy() || go.destroying()) return;
    b->created_ = true;
    b->onCreate();
    // onCreate may have destroyed or disabled the behaviour or deactivated its object, so all
    // three are checked again.
    if (b->alive() && b->enabled_ && go.activeInHierarchy()) enableBehaviour(*b);
}

void Engine::enableBehaviour(Behaviour& b) {
    if (b.enabledCalled_) return;
    // Set before the hook so that a nested call made from onEnable returns at once.
    b.enabledCalled_ = true;
    b.onEnable();
    // onEnable may have disabled or destroyed the behaviour. Going on would put it back into lists
    // that disableBehaviour has already cleared.
    if (!b.alive() || !b.enabledCalled_) return;
    // Bit i of hooks_ selects list i: a value of 5 (binary 101) joins the update and fixed lists
    // but not the late one.
    for (int i = 0; i < 3; ++i)
        if (b.hooks_ & (1u << i)) listAdd(i, b);
    if (!b.started_) queueStart(b);
}

// Leaves any start queue entry in place; runStarts skips it because enabledCalled_ is false. The
// flag is cleared before onDisable, so a nested call does nothing.
void Engine::disableBehaviour(Behaviour& b) {
    if (!b.enabledCalled_) return;
    b.enabledCalled_ = false;
    for (int i = 0; i < 3; ++i) listRemove(i, b);
    stopRoutines(b);
    b.onDisable();
}

namespace {
// The root and every descendant reached through active children: the part of the subtree whose
// activeness follows the root's.
void collectFollowing(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform().children())
        if (c->gameObject().activeSelf()) collectFollowing(c->gameObject(), out);
}
}  // namespace

void Engine::activateTree(GameObject& root, bool activate) {
    std::vector<GameObject*> objs;
    collectFollowing(root, objs);
    // Held as references rather than pointers because a hook of one behaviour may destroy another
    // further down the list.
    std::vector<Ref<Behaviour>> behaviours;
    for (GameObject* o : objs)
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    if (activate) {
        // Creation is a pass of its own, so when the first onEnable runs, the behaviours of the
        // subtree that are still active have had onCreate.
        for (auto& r : behaviours)
            if (Behaviour* b = r.get(); b && !b->created_ && b->gameObject().activeInHierarchy()) {
                b->created_ = true;
                b->onCreate();
            }
        for (auto& r : behaviours)
            if (Behaviour* b = r.get(); b && b->enabled_ && b->gameObject().activeInHierarchy() && !b->destroying())
                enableBehaviour(*b);
    } else {
        for (auto& r : behaviours)
            if (Behaviour* b = r.get()) disableBehaviour(*b);
    }
    for (GameObject* o : objs)
        for (auto& s : services_) s->activeChanged(*o);
}

void Engine::queueStart(Behaviour& b) {
    // A behaviour disabled and enabled again before its start keeps its single entry.
    if (b.startQueued_) return;
    b.startQueued_ = true;
    startQueue_.push_back(&b);
}

void Engine::runStarts() {
    // Starts may create objects whose own starts join the queue; run until it is empty.
    while (!startQueue_.empty()) {
        std::vector<Ref<Behaviour>> batch(startQueue_.begin(), startQueue_.end());
        startQueue_.clear();
        for (auto& r : batch) {
            Behaviour* b = r.get();
            if (!b) continue;
            // Cleared before the checks, so a behaviour skipped here for being disabled can be
            // queued again when it is next enabled.
            b->startQueued_ = false;
            if (b->started_ || !b->enabledCalled_) continue;
            // Set before the call, so start() cannot run twice even if it disables and re-enables
            // its own behaviour.
            b->started_ = true;
            b->start();
        }
    }
}

void Engine::listAdd(int list, Behaviour& b) {
    // A slot of -1 means the behaviour is not in that list.
    if (b.slots_[list] >= 0) return;
    b.slots_[list] = static_cast<int>(lists_[list].size());
    lists_[list].push_back(&b);
}

void Engine::listRemove(int list, Behaviour& b) {
    int s = b.slots_[list];
    if (s < 0) return;
    // The entry is nulled rather than erased, so a runList pass in progress keeps its positions;
    // compactLists closes the gap later.
    lists_[list][s] = nullptr;
    b.slots_[list] = -1;
    listDirty_[list] = true;
}

void Engine::hookNotOverridden(Behaviour& b, int list) {
    // With the bit cleared, later enables no longer add the behaviour to this list. Calling this
    // from within the pass is fine, as listRemove shifts nothing.
    b.hooks_ &= ~(1u << list);
    listRemove(list, b);
}

// Closes gaps while keeping order: [A, null, B] becomes [A, B] and B's slot goes from 2 to 1.
// Entries move, so it must not run while runList is walking the list.
void Engine::compactLists() {
    for (int l = 0; l < 3; ++l) {
        if (!listDirty_[l]) continue;
        auto& v = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r) {
            if (!v[r]) continue;
            v[r]->slots_[l] = static_cast<int>(w);
            v[w++] = v[r];
        }
        v.resize(w);
        listDirty_[l] = false;
    }
}

void Engine::runList(int list) {
    auto& v = lists_[list];
    // Behaviours added during the pass wait for the next one (after their start).
    const size_t n = v.size();
    // Walks by index because a hook that enables a behaviour can grow the vector and move its
    // storage.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = v[i];
        // Null means removed during or before the pass; not started means enabled since the last
        // runStarts.
        if (!b || !b->started_) continue;
        switch (list) {
            case kUpdate: b->update(); break;
            case kLate: b->lateUpdate(); break;
            default: b->fixedUpdate(); break;
        }
    }
}

void Engine::step(float frameDelta) {
    // A negative or non-finite delta becomes a frame of zero length, which still runs its hooks.
    if (!std::isfinite(frameDelta) || frameDelta < 0.f) frameDelta = 0.f;
    // While set, destroy() only queues, and the work is done near the end of the frame.
    inFrame_ = true;
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = frameDelta;
    t.unscaledTime += frameDelta;
    // The cap applies before the scale: a delta of 0.5 with a maximum of 0.1 and a scale of 2
    // gives 0.2, while unscaled time above still gains the full 0.5.
    const float scaled = std::min(frameDelta, t.maximumDeltaTime) * t.timeScale;

    fixedAccumulator_ += scaled;
    int steps = 0;
    // Absorbs rounding: with a step of 0.25, an accumulator of 0.24999995 still runs a step and
    // carries the tiny negative remainder forward.
    const double eps = 1e-7;
    // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 waits for the next
    // frame.
    while (fixedAccumulator_ + eps >= t.fixedDeltaTime && steps < t.maxStepsPerFrame) {
        t.inFixedStep = true;
        t.fixedTime += t.fixedDeltaTime;
        // Fixed hooks read the step length as deltaTime; the frame's own value is put in place
        // after the loop.
        t.deltaTime = t.fixedDeltaTime;
        runStarts();
        runList(kFixed);
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->fixedStep(t.fixedDeltaTime);
        ++fixedSteps_;
        t.inFixedStep = false;
        fixedAccumulator_ -= t.fixedDeltaTime;
        ++steps;
        compactLists();
    }
    // Past the cap the simulation falls behind rather than spiralling.
    if (fixedAccumulator_ >= t.fixedDeltaTime) fixedAccumulator_ = std::fmod(fixedAccumulator_, t.fixedDeltaTime);

    // Frame time moves on after the fixed steps, so a delayed destroy queued in fixedUpdate counts
    // from the previous frame's time.
    t.time += scaled;
    t.deltaTime = scaled;
    runStarts();
    runList(kUpdate);
    runRoutines();
    runInvocations();
    // Behaviours enabled during the updates, routines or invocations get their start here, in time
    // for this frame's late update.
    runStarts();
    runList(kLate);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frameEnd();
    finishPendingLoads();
    processDelayedDestroys();
    compactLists();
    // Comes after the hooks, service calls and destroys of the frame, which may still use pointers
    // to dead objects.
    flushDestroyed();
    if (Prefs::store().dirty()) Prefs::store().save();
    inFrame_ = false;
}

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    // Collected first, because onApplicationQuit may create or destroy objects while the table is
    // being walked.
    std::vector<Ref<Behaviour>> all;
    for (auto& o : objects_)
        if (o && o->alive())
            for (auto& c : o->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) all.emplace_back(b);
    for (auto& r : all)
        if (Behaviour* b = r.get()) b->onApplicationQuit();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->quit();
    Prefs::store().save();
}

void Engine::removeService(EngineService* s) {
    services_.erase(std::remove_if(services_.begin(), services_.end(), [&](auto& p) { return p.get() == s; }),
                    services_.end());
}

// ---- destruction -----------------------------------------------------------------------------------

void Engine::destroy(GameObject* go, float delay) {
    if (!go || !go->alive()) return;
    // Marked at once although the hooks may run later; the object stays alive until destroyNow.
    if (delay <= 0.f) go->destroying_ = true;
    // Due times use scaled time: a delay of 2 at time 10 falls due at 12, and a time scale of 0
    // holds it back. Queuing twice is harmless, since destroyNow ignores a dead object.
    delayedDestroys_.push_back({Ref<Object>(go), time_.time + std::max(0.f, delay)});
    if (!inFrame_ && delay <= 0.f) processDelayedDestroys();
}

void Engine::destroy(Component* c, float delay) {
    if (!c || !c->alive()) return;
    // The engine calls transform() on objects without a null check, so an object must keep its
    // Transform for life.
    if (dynamic_cast<Transform*>(c)) {
        Log::error("A Transform cannot be destroyed on its own; destroy its object.");
        return;
    }
    if (delay <= 0.f) c->destroying_ = true;
    delayedDestroys_.push_back({Ref<Object>(c), time_.time + std::max(0.f, delay)});
    if (!inFrame_ && delay <= 0.f) processDelayedDestroys();
}

// Runs the hooks at once, even in mid-frame, but the memory still waits in the graveyard.
void Engine::destroyImmediate(GameObject* go) {
    if (go && go->alive()) destroyNow(*go);
}

void Engine::destroyImmediate(Component* c) {
    if (!c || !c->alive()) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::error("A Transform cannot be destroyed on its own; destroy its object.");
        return;
    }
    destroyComponentNow(*c);
}

void Engine::processDelayedDestroys() {
    // Destroying can queue more destruction (from onDestroy); loop until nothing is due.
    for (int guard = 0; guard < 16; ++guard) {
        // Due targets move to their own vector first, because onDestroy may push into
        // delayedDestroys_ and invalidate its iterators.
        std::vector<Ref<Object>> due;
        auto& v = delayedDestroys_;
        for (auto it = v.begin(); it != v.end();) {
            if (!it->target) {
                it = v.erase(it);
            } else if (it->at <= time_.time) {
                due.push_back(it->target);
                it = v.erase(it);
            } else {
                ++it;
            }
        }
        if (due.empty()) return;
        for (auto& r : due) {
            Object* o = r.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                destroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                destroyComponentNow(*c);
            }
        }
    }
}

void Engine::destroyComponentNow(Component& c) {
    if (!c.alive()) return;
    c.destroying_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        disableBehaviour(*b);
        // Needed besides disableBehaviour, which returns early for a behaviour that is already
        // disabled and so leaves its routines alone.
        stopRoutines(*b);
        // A behaviour that never had onCreate, such as one on an object that was never active,
        // gets no onDestroy.
        if (b->created_) b->onDestroy();
        // onDestroy may itself start a routine, which would otherwise keep a pointer to a dead
        // owner.
        stopRoutines(*b);
    }
    // Services are told before markDead, while the component still counts as alive.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->componentDestroyed(c);
    c.markDead();
    auto& comps = c.gameObject().components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == &c) {
            // Ownership moves to the graveyard instead of being released, as the component's own
            // code may be on the call stack.
            graveyard_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
}

void Engine::destroyNow(GameObject& root) {
    if (!root.alive()) return;
    std::vector<GameObject*> objs;
    root.collect(objs, true);
    // The whole subtree is marked before any hook runs, so componentAdded creates nothing on these
    // objects in the meantime.
    for (GameObject* o : objs) o->destroying_ = true;
    std::vector<Ref<Behaviour>> behaviours;
    for (GameObject* o : objs)
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
    // All behaviours are disabled before the first onDestroy, so no onDestroy runs while a sibling
    // is still in the update lists.
    for (auto& r : behaviours)
        if (Behaviour* b = r.get()) disableBehaviour(*b);
    for (auto& r : behaviours)
        if (Behaviour* b = r.get()) {
            stopRoutines(*b);
            if (b->created_) b->onDestroy();
            stopRoutines(*b);
        }
    for (GameObject* o : objs) {
        for (size_t i = 0; i < services_.size(); ++i) {
            for (auto& c : o->components_) services_[i]->componentDestroyed(*c);
            services_[i]->objectDestroyed(*o);
        }
    }
    // Detach from the surviving parent, then retire every object and component.
    if (Transform* p = root.transform().parent()) {
        auto& v = p->children_;
        v.erase(std::find(v.begin(), v.end(), &root.transform()));
        root.transform_->parent_ = nullptr;
    }
    for (GameObject* o : objs) {
        for (auto& c : o->components_) c->markDead();
        o->markDead();
    }
    // Moving out leaves a null in objects_, which is why loops over the table test the pointer
    // first. Indices stay put until compactObjects runs.
    for (GameObject* o : objs) graveyard_.push_back(std::move(objects_[o->slot_]));
    objectsDirty_ = true;
}

// Keeps the relative order of objects, which decides the match that find and findWithTag return,
// and rewrites slot_ to the new index.
void Engine::compactObjects() {
    if (!objectsDirty_) return;
    size_t w = 0;
    for (size_t r = 0; r < objects_.size(); ++r) {
        if (!objects_[r]) continue;
        objects_[r]->slot_ = w;
        if (w != r) objects_[w] = std::move(objects_[r]);
        ++w;
    }
    objects_.resize(w);
    objectsDirty_ = false;
}

void Engine::flushDestroyed() {
    compactObjects();
    // Objects die before their memory goes, so hooks that destroyed themselves can still return.
    while (!graveyard_.empty()) {
        // Destructors may retire more objects, so each round frees a local batch and the loop then
        // takes whatever has joined graveyard_.
        auto g = std::move(graveyard_);
        graveyard_.clear();
        g.clear();
    }
}

// ---- routines and invocations ----------------------------------------------------------------------

RoutineId Engine::startRoutine(Behaviour& owner, Routine r) {
    if (!r.valid()) return 0;
    RoutineId id = nextRoutine_++;
    routines_.push_back({id, &owner, r.release()});
    // Run at once up to the first wait.
    size_t idx = routines_.size() - 1;
    // A coroutine may be destroyed only while suspended, so this flag makes the stop functions set
    // cancelled instead of freeing the frame.
    routines_[idx].running = true;
    Routine::Handle h = routines_[idx].handle;
    bool done = Routine::advance(h);
    // Looked up again by id, because the routine may have started or stopped others and so moved
    // the entries.
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& e) { return e.id == id; });
    if (it == routines_.end()) return id;
    it->running = false;
    if (done || it->cancelled) {
        it->handle.destroy();
        routines_.erase(it);
    }
    return id;
}

void Engine::stopRoutine(RoutineId id) {
    for (auto it = routines_.begin(); it != routines_.end(); ++it) {
        if (it->id != id) continue;
        if (it->running) {
            // The routine is stopping itself or is further up the call stack. It runs on to its
            // next suspension, and the code that advanced it then destroys it.
            it->cancelled = true;
        } else {
            it->handle.destroy();
            routines_.erase(it);
        }
        return;
    }
}

void Engine::stopRoutines(Behaviour& owner) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->owner != &owner) {
            ++it;
        } else if (it->running) {
            it->cancelled = true;
            ++it;
        } else {
            it->handle.destroy();
            it = routines_.erase(it);
        }
    }
}

void Engine::runRoutines() {
    // Works from a snapshot of ids: routines started during the pass have already run to their
    // first wait and are next resumed in a later pass.
    std::vector<RoutineId> ids;
    ids.reserve(routines_.size());
    for (auto& r : routines_) ids.push_back(r.id);
    for (RoutineId id : ids) {
        auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& e) { return e.id == id; });
        if (it == routines_.end() || it->cancelled || it->running) continue;
        it->running = true;
        Routine::Handle h = it->handle;
        bool done = Routine::advance(h);
        it = std::find_if(routines_.begin(), routines_.end(), [&](auto& e) { return e.id == id; });
        if (it == routines_.end()) continue;
        it->running = false;
        if (done || it->cancelled) {
            it->handle.destroy();
            routines_.erase(it);
        }
    }
}

void Engine::runInvocations() {
    // Invocations added by the called methods wait for the next pass.
    const size_t n = invocations_.size();
    for (size_t i = 0; i < n && i < invocations_.size(); ++i) {
        // A copy, since the called method may add invocations and reallocate the vector.
        Invocation inv = invocations_[i];
        Behaviour* b = inv.target.get();
        if (!b || inv.at > time_.time) continue;
        if (inv.rate > 0.f) {
            // Counts from the due time, not from now, so the rhythm does not drift: due at 1.0
            // with a rate of 0.5 and run at 1.2, it is next due at 1.5. Each entry fires at most
            // once per pass, so a late one catches up over several frames.
            invocations_[i].at += inv.rate;
        } else {
            // An empty target marks the entry for the erase below, which also drops entries whose
            // behaviour has died.
            invocations_[i].target.reset();
        }
        if (!b->receiveMessage(inv.method, {}))
            Log::warning("Trying to invoke method " + b->typeName() + "." + inv.method + " that does not exist.");
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(), [](auto& i) { return !i.target; }),
                       invocations_.end());
}

// ---- finding ---------------------------------------------------------------------------------------

GameObject* Engine::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    // A bare name matches an active object at any depth, so "/A" and "A" give the same result.
    if (slash == std::string_view::npos) {
        for (const auto& o : objects_)
            if (o && o->alive() && o->name() == path && o->activeInHierarchy()) return o.get();
        return nullptr;
    }
    // For "A/B/C" the root must be named A and its Transform looks up "B/C". If that fails or the
    // match is inactive, the next root named A is tried.
    std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (const auto& o : objects_) {
        if (!o || !o->alive() || o->transform().parent() || o->name() != first) continue;
        if (Transform* t = o->transform().find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->alive() && o->tag() == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->alive() && o->tag() == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (const auto& o : objects_) n += o && o->alive();
    return n;
}

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->alive()) out.push_back(o.get());
    return out;
}

// ---- scenes ----------------------------------------------------------------------------------------

void Engine::dontDestroyOnLoad(GameObject* go) {
    if (!go || !go->alive()) return;
    // The whole tree moves, because unloading picks roots by scene and destroys what hangs below
    // them.
    GameObject* root = &go->transform().root().gameObject();
    std::vector<GameObject*> objs;
    root->collect(objs, true);
    for (GameObject* o : objs) o->scene_ = persistent_;
}

void Engine::setActiveScene(Scene* s) {
    if (s && s->loaded_) active_ = s;
}

Scene* Engine::findScene(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->loaded_ && s->name_ == name && s.get() != persistent_) return s.get();
    return nullptr;
}

std::vector<Scene*> Engine::scenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        if (s->loaded_ && s.get() != persistent_) out.push_back(s.get());
    return out;
}

void Engine::unloadScene(Scene* scene) {
    if (!scene || !scene->loaded_ || scene == persistent_) return;
    for (GameObject* r : scene->rootObjects()) destroyNow(*r);
    // Cleared after the destruction, so onDestroy hooks still see the scene as loaded.
    scene->loaded_ = false;
    if (active_ == scene) {
        active_ = nullptr;
        // There is no early exit, so the last loaded scene in the list becomes active.
        for (const auto& s : scenes_)
            if (s->loaded_ && s.get() != persistent_) active_ = s.get();
        // createObject puts new objects into active_, so there must be a scene to take them.
        if (!active_) active_ = newScene("Untitled");
    }
}

// Does not touch active_, so the caller has to set it if the active scene is among those unloaded.
// A null keep unloads every scene but the persistent one.
void Engine::unloadAllButPersistent(Scene* keep) {
    for (const auto& s : scenes_)
        if (s->loaded_ && s.get() != persistent_ && s.get() != keep) {
            for (GameObject* r : s->rootObjects()) destroyNow(*r);
            s->loaded_ = false;
        }
    // Invocations and routines of destroyed behaviours already ended with them.
}

}  // namespace gw
