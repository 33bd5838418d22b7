#pragma once
// The engine: owns the scene objects, runs the frame and the physics steps, loads scenes and templates.
//
// Frame order: physics steps at the fixed step (physics-step hooks, then the services' step: the physics
// world and its events), then update hooks, then routines and delayed calls, then after-update hooks,
// then the services' frame end, then scene loads requested during the frame, then deferred destruction.

#include <any>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

namespace gw {

class Engine;

class Scene {
public:
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    // The root objects of this scene, in creation order.
    std::vector<GameObject*> rootObjects() const;

private:
    friend class Engine;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = true;
    Engine* engine_ = nullptr;
};

enum class LoadMode { Single, Additive };

// A scene load in the background. progress runs to 0.9 while the file is read, and stays there while
// allowSceneActivation is false; the scene is built on the main thread at a frame end.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    // The loaded scene, or nullptr when the load failed.
    Scene* scene() const { return scene_; }
    bool failed() const { return failed_; }

private:
    friend class Engine;
    std::atomic<float> progress_{0};
    bool done_ = false;
    bool failed_ = false;
    Scene* scene_ = nullptr;
};

// Engine-wide machinery hooked into the frame (physics, audio, rendering bridges).
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void fixedStep(float /*dt*/) {}
    virtual void frameEnd() {}
    // Called before an object's components are destroyed.
    virtual void objectDestroyed(GameObject&) {}
    virtual void componentDestroyed(Component&) {}
    virtual void activeChanged(GameObject&) {}
    virtual void quit() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game runs in: the latest one constructed that still lives.
    static Engine& current();
    static Engine* currentOrNull();

    // ---- objects
    // A new active object at the origin; in the active scene unless a parent is given.
    GameObject* createObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Destruction runs at the end of the frame (after `delay` seconds of game time when given).
    void destroy(GameObject* go, float delay = 0.f);
    void destroy(Component* c, float delay = 0.f);
    // Destruction runs now; memory is released at the end of the frame, so this is safe inside hooks.
    void destroyImmediate(GameObject* go);
    void destroyImmediate(Component* c);
    // Moves a root object (with its children) to the scene that survives single scene loads.
    void dontDestroyOnLoad(GameObject* go);

    // Active object by name, or by "a/b/c" path from a root.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    std::vector<GameObject*> allObjects() const;
    size_t objectCount() const;

    // ---- scenes and templates (content/scenes/NAME.json and content/resources/PATH.json)
    // Outside a frame the load happens at once; inside one it happens at the frame's end.
    Scene* loadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    void unloadScene(Scene* scene);
    Scene* activeScene() const { return active_; }
    void setActiveScene(Scene* s);
    Scene* findScene(std::string_view name) const;
    std::vector<Scene*> scenes() const;
    Scene* persistentScene() const { return persistent_; }
    // Builds a scene from JSON text (for generated content and tests); nullptr on error.
    Scene* loadSceneFromText(const std::string& name, const std::string& json, LoadMode mode,
                             const std::string& sourceName = "<text>");

    // A copy of a stored template at a pose, under a parent; nullptr (and a log line) on error.
    GameObject* instantiate(const std::string& path, const Vec3& position = Vec3(0), const Quat& rotation = Quat(1, 0, 0, 0),
                            Transform* parent = nullptr);
    GameObject* instantiateUnder(const std::string& path, Transform* parent);
    bool templateExists(const std::string& path) const;
    // Drops cached templates nothing refers to.
    void unloadUnusedAssets();
    // Prints an object with its components' fields, for debugging.
    std::string dump(const GameObject& go) const;

    // ---- frame
    void step(float frameDelta);
    bool inFrame() const { return inFrame_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    int fixedStepCount() const { return fixedSteps_; }
    // Sends onApplicationQuit to every behaviour and quit() to the services; then quitRequested() is true.
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // ---- services
    template <class T>
    T* service() const;
    template <class T>
    T& addService(std::unique_ptr<T> s);
    void removeService(EngineService* s);

    // ---- messages without a receiver object
    // A delayed call of `method` on a behaviour (see Behaviour::invoke).
    struct Invocation {
        Ref<Behaviour> target;
        std::string method;
        double at;
        float rate;
    };

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class Scene;
    friend class ContentLoader;

    struct RoutineEntry {
        RoutineId id;
        Behaviour* owner;
        Routine::Handle handle;
        bool running = false;
        bool cancelled = false;
    };
    struct PendingLoad {
        std::string name;
        LoadMode mode;
        std::shared_ptr<AsyncOperation> op;
        std::future<std::shared_ptr<void>> parsed;  // the parsed document, type-erased
        bool async = false;
    };

    // lifecycle
    void activateTree(GameObject& go, bool activate);
    void enableBehaviour(Behaviour& b);
    void disableBehaviour(Behaviour& b);
    void componentAdded(Component& c);
    void runCreate(GameObject& go);
    void queueStart(Behaviour& b);
    void runStarts();
    void listAdd(int list, Behaviour& b);
    void listRemove(int list, Behaviour& b);
    void compactLists();
    void runList(int list);
    void hookNotOverridden(Behaviour& b, int list);
    void destroyNow(GameObject& go);
    void destroyComponentNow(Component& c);
    void flushDestroyed();
    void compactObjects();
    void processDelayedDestroys();
    // routines and invocations
    RoutineId startRoutine(Behaviour& owner, Routine r);
    void stopRoutine(RoutineId id);
    void stopRoutines(Behaviour& owner);
    void runRoutines();
    void runInvocations();
    // scenes
    Scene* newScene(const std::string& name);
    void unloadAllButPersistent(Scene* keep);
    void finishPendingLoads();
    Scene* buildScene(const std::string& name, const void* document, LoadMode mode, const std::string& source);
    GameObject* adoptObject(std::unique_ptr<GameObject> go);
    std::shared_ptr<void> loadTemplateDocument(const std::string& path, std::string& error);
    GameObject* instantiateTemplate(const std::string& path, Transform* parent, const Vec3* pos, const Quat* rot);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    bool objectsDirty_ = false;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    int nextSceneHandle_ = 1;

    std::vector<Behaviour*> lists_[3];
    bool listDirty_[3] = {false, false, false};
    std::vector<Behaviour*> startQueue_;

    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutine_ = 1;
    std::vector<Invocation> invocations_;
    struct DelayedDestroy {
        Ref<Object> target;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::unique_ptr<EngineService>> services_;
    std::map<std::string, std::shared_ptr<void>> templateCache_;

    TimeState time_;
    double fixedAccumulator_ = 0;
    int fixedSteps_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || !o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (auto* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (!o || !o->alive() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* t : o->getComponents<T>()) out.push_back(t);
    }
    return out;
}

template <class T>
T* Engine::service() const {
    for (const auto& s : services_)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

template <class T>
T& Engine::addService(std::unique_ptr<T> s) {
    T& ref = *s;
    services_.push_back(std::move(s));
    return ref;
}

}  // namespace gw
