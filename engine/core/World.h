// The engine instance: scenes, time, the list of live components and the frame loop.
//
// One frame (World::Tick), in this order:
//   1. Physics steps due: scaled time accumulates, and for every 0.02 s of it: the physics-step
//      hooks (OnFixedUpdate), then each module's PhysicsStep (2D then 3D), then the contact
//      events of that step (trigger begin / stay / end, collision begin).
//   2. Input: pointer and key events of the frame (UI events, then collider press / drag /
//      release / hover).
//   3. First-frame hooks (OnStart) due, then per-frame hooks (OnUpdate).
//   4. Main-thread tasks (MainThread.h), then tweens, animation state machines (clip events fire
//      here), routines resumed each frame.
//   5. After-frame hooks (OnLateUpdate); rendering; overlay; end-of-frame routines; scene loads;
//      deferred destruction.
// Since input (2) runs before the per-frame hooks (3), a pointer press on a collider is handled
// before any component's OnUpdate of that frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

// Engine subsystems plug into the frame through a module. Modules are created with the world in
// the order of `Priority()` (lower first) and called in that order in every phase.
class Module {
public:
    virtual ~Module() = default;
    virtual int Priority() const { return 0; }
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void InputPhase() {}
    virtual void AfterUpdate(float /*dt*/, float /*unscaledDt*/) {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    // A component became live (object active in the hierarchy, component enabled) or stopped
    // being live; modules keep their own lists of the component types they drive with these.
    virtual void OnComponentLive(Component*) {}
    virtual void OnComponentNotLive(Component*) {}
    virtual void OnComponentDestroyed(Component*) {}
    virtual void OnObjectDestroyed(GameObject*) {}
};

class ModuleRegistry {
public:
    using Factory = std::unique_ptr<Module> (*)();
    static bool Register(const char* name, Factory f);
    static const std::vector<std::pair<const char*, Factory>>& All();
};

template <class T>
std::unique_ptr<Module> MakeModule() {
    return std::make_unique<T>();
}
// Registers a module type (in a .cpp file): ENG_REGISTER_MODULE(MyModule);
#define ENG_REGISTER_MODULE(Type) \
    static const bool Type##_registered_ = ::eng::ModuleRegistry::Register(#Type, &::eng::MakeModule<Type>)

struct WorldOptions {
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool headless = true;
};

class World {
public:
    explicit World(const WorldOptions& opt = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world; engine calls made without one abort with a clear message.
    static World& Get();
    static World* TryGet();

    // Advances one frame of `realDt` seconds (headless runs pass 1/60).
    void Tick(float realDt);
    bool inFrame() const { return inFrame_; }

    template <class T>
    T* GetModule() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    const WorldOptions& options() const { return options_; }
    void SetScreenSize(int w, int h);
    int screenWidth() const { return options_.screenWidth; }
    int screenHeight() const { return options_.screenHeight; }

    // Scenes.
    Scene* activeScene() const { return activeScene_; }
    Scene* persistentScene() const { return persistent_.get(); }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* CreateScene(const std::string& name);
    void UnloadScene(Scene* s);
    void SetActiveScene(Scene* s) { activeScene_ = s; }

    // Live components in the order they became live (slots may be null until compaction).
    const std::vector<Component*>& liveComponents() const { return live_; }

    // Focus changes (window focus, app pause) go to every live component.
    void SendFocus(bool focused);

    // Internals used by GameObject / Component.
    void MakeLive(Component* c);
    void MakeNotLive(Component* c);
    void QueueDestroy(Object* o, bool isObject, float delay);
    void TearDown(GameObject* g);
    void TearDownComponent(Component* c);
    void RunDeferredDestroys();
    void NotifyComponentDestroyed(Component* c);
    void NotifyObjectDestroyed(GameObject* g);

    // Time state (read through eng::Time).
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    bool paused = false;  // Time::SetPaused: game time stands still
    double gameTime = 0, realTime = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;

private:
    void CompactLive();

    WorldOptions options_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    std::vector<Component*> live_;
    std::vector<Component*> startQueue_;
    size_t liveHoles_ = 0;
    double physicsAccumulator_ = 0;
    bool inFrame_ = false;

    struct PendingDestroy {
        std::weak_ptr<Object> target;
        Object* raw;
        bool isObject;
        double dueGameTime;
    };
    std::vector<PendingDestroy> destroyQueue_;
    static World* current_;
};

template <class T>
T* GameObject::FindObjectOfType() {
    for (Component* c : World::Get().liveComponents())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

}  // namespace eng
