/*
 * Runs the frame loop and manages the lifetimes of scenes, modules and components. Components
 * enter through MakeLive, which lists them and queues their first OnStart, and leave through
 * MakeNotLive, which blanks their slot; Tick walks that list by index in its hook phases and
 * closes the gaps at the end. Destruction queued during a frame waits until its hook phases are
 * over. Both teardown methods run disable hooks before destroy hooks. The single instance is
 * reached through a static pointer, which also backs the Time functions.
 */
#include "engine/core/World.h"

#include "engine/platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace eng {

void ResetSceneManagerState();

World* World::current_ = nullptr;

namespace {
// A function-local static is built on first use, so registrations made during static
// initialisation of other source files find the list ready.
std::vector<std::pair<const char*, ModuleRegistry::Factory>>& ModuleList() {
    static std::vector<std::pair<const char*, ModuleRegistry::Factory>> l;
    return l;
}
}  // namespace

bool ModuleRegistry::Register(const char* name, Factory f) {
    ModuleList().emplace_back(name, f);
    return true;
}
const std::vector<std::pair<const char*, ModuleRegistry::Factory>>& ModuleRegistry::All() {
    return ModuleList();
}

World::World(const WorldOptions& opt) : options_(opt) {
    if (current_) {
        std::fprintf(stderr, "World: only one world may exist at a time\n");
        std::abort();
    }
    current_ = this;
    MainThread::Open();
    ResetSceneManagerState();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    persistent_->loaded_ = true;
    // current_ is already set, so a module may call World::Get() while it is built. Construction
    // follows registration order; the sort then sets the call order and keeps registration order
    // among equal priorities.
    for (auto& [name, f] : ModuleRegistry::All())
        modules_.push_back(f());
    std::stable_sort(modules_.begin(), modules_.end(),
                     [](const auto& a, const auto& b) { return a->Priority() < b->Priority(); });
}

World::~World() {
    MainThread::Close();  // tasks still queued or posted from now on never run
    // Tear every object down with its hooks, newest scene first, then the modules.
    while (!scenes_.empty())
        UnloadScene(scenes_.back().get());
    while (!persistent_->roots_.empty())
        TearDown(persistent_->roots_.back().get());
    destroyQueue_.clear();
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
        it->reset();
    modules_.clear();
    ResetSceneManagerState();
    current_ = nullptr;
}

World& World::Get() {
    if (!current_) {
        std::fprintf(stderr, "World: engine call made without a world\n");
        std::abort();
    }
    return *current_;
}

World* World::TryGet() {
    return current_;
}

void World::SetScreenSize(int w, int h) {
    options_.screenWidth = std::max(1, w);
    options_.screenHeight = std::max(1, h);
}

Scene* World::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    s->loaded_ = true;
    if (!activeScene_) activeScene_ = s;
    return s;
}

void World::UnloadScene(Scene* s) {
    if (!s || s == persistent_.get()) return;
    while (!s->roots_.empty())
        TearDown(s->roots_.back().get());
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == s; });
    if (it == scenes_.end()) return;
    auto keep = std::move(*it);
    scenes_.erase(it);
    if (activeScene_ == s) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void World::MakeLive(Component* c) {
    c->live_ = true;
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    // A component switched off and on before its first frame is still in the queue and must not
    // enter twice; one already started does not get OnStart again.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        startQueue_.push_back(c);
    }
    for (auto& m : modules_)
        if (m) m->OnComponentLive(c);
    c->OnEnable();
}

void World::MakeNotLive(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    if (c->liveIndex_ >= 0 && c->liveIndex_ < static_cast<int>(live_.size()) && live_[c->liveIndex_] == c) {
        // Blanked, not erased: a frame phase may be walking live_ by index, and the liveIndex_ of
        // the other components must stay right.
        live_[c->liveIndex_] = nullptr;
        ++liveHoles_;
    }
    c->liveIndex_ = -1;
    for (auto& m : modules_)
        if (m) m->OnComponentNotLive(c);
    c->OnDisable();
}

void World::CompactLive() {
    if (liveHoles_ == 0) return;
    size_t out = 0;
    // Order is kept: [A, null, B] becomes [A, B], and B's liveIndex_ goes from 2 to 1.
    for (size_t i = 0; i < live_.size(); ++i) {
        Component* c = live_[i];
        if (!c) continue;
        c->liveIndex_ = static_cast<int>(out);
        live_[out++] = c;
    }
    live_.resize(out);
    liveHoles_ = 0;
}

void World::SendFocus(bool focused) {
    // The count is taken up front, so components that become live during the hooks are passed
    // over. Indexing also survives a reallocation of live_.
    for (size_t i = 0, n = live_.size(); i < n; ++i)
        if (Component* c = live_[i]) c->OnFocus(focused);
}

void World::QueueDestroy(Object* o, bool isObject, float delay) {
    if (delay <= 0) o->pendingDestroy_ = true;
    // Due times are in game time: at gameTime 10 a delay of 2 falls due at 12, and a pause holds
    // it back.
    destroyQueue_.push_back({o->weak_from_this(), o, isObject, gameTime + std::max(0.0f, delay)});
    if (!inFrame_ && delay <= 0) RunDeferredDestroys();
}

void World::RunDeferredDestroys() {
    if (destroyQueue_.empty()) return;
    // Due entries leave the queue before a hook runs, because hooks may queue more destruction.
    // The weak reference then skips targets that are already gone.
    std::vector<PendingDestroy> due;
    auto it = std::stable_partition(destroyQueue_.begin(), destroyQueue_.end(),
                                    [&](const PendingDestroy& p) { return p.dueGameTime > gameTime + 1e-9; });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(destroyQueue_.end()));
    destroyQueue_.erase(it, destroyQueue_.end());
    for (auto& p : due) {
        auto keep = p.target.lock();
        if (!keep || p.raw->IsDestroyed()) continue;
        if (p.isObject)
            TearDown(static_cast<GameObject*>(p.raw));
        else
            TearDownComponent(static_cast<Component*>(p.raw));
    }
}

void World::TearDownComponent(Component* c) {
    if (c->IsDestroyed()) return;
    // Erasing the component from its object's list below may drop the last other reference.
    auto keep = c->shared_from_this();
    if (c->live_) MakeNotLive(c);
    if (c->created_) c->OnDestroy();
    c->destroyed_ = true;
    // The start queue holds raw pointers, so a destroyed component must not stay in it.
    std::erase(startQueue_, c);
    NotifyComponentDestroyed(c);
    if (GameObject* g = c->gameObject_) {
        auto& list = g->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                   list.end());
    }
}

namespace {
void CollectDepthFirst(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (auto& c : g->children())
        CollectDepthFirst(c.get(), out);
}
}  // namespace

void World::TearDown(GameObject* g) {
    if (g->IsDestroyed()) return;
    auto keep = std::static_pointer_cast<GameObject>(g->shared_from_this());
    // Disable hooks first (the whole subtree stops being live), then destroy hooks.
    g->pendingDestroy_ = true;
    if (g->activeInHierarchy_) g->RecomputeActive(false);
    std::vector<GameObject*> all;
    CollectDepthFirst(g, all);
    for (GameObject* o : all) {
        // The size is read again each round, since a hook may add a component to this object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->IsDestroyed()) continue;
            if (c->live_) MakeNotLive(c);
            if (c->created_) c->OnDestroy();
            c->destroyed_ = true;
            std::erase(startQueue_, c);
            NotifyComponentDestroyed(c);
        }
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        NotifyObjectDestroyed(o);
    }
    // Detached last, so the destroy hooks still find the object in its place in the hierarchy.
    g->DetachFromParent();
    g->scene_ = nullptr;
}

void World::NotifyComponentDestroyed(Component* c) {
    for (auto& m : modules_)
        m->OnComponentDestroyed(c);
}
void World::NotifyObjectDestroyed(GameObject* g) {
    for (auto& m : modules_)
        m->OnObjectDestroyed(g);
}

void World::Tick(float realDt) {
    World* prev = current_;
    current_ = this;
    inFrame_ = true;
    ++frameCount;
    unscaledDeltaTime = realDt;
    deltaTime = paused ? 0.0f : realDt * timeScale;
    realTime += realDt;
    gameTime += deltaTime;
    Clock::Advance(realDt);  // an overridden device clock moves on with real time

    // 1. Physics steps due.
    physicsAccumulator_ += deltaTime;
    const float step = Time::fixedDeltaTime();
    int steps = 0;
    // At 1/60 s per frame, the first frame adds 0.0167 and runs no step; the second reaches
    // 0.0333, runs one and leaves 0.0133. The 1e-6 keeps rounding from putting off a step that is
    // due.
    while (physicsAccumulator_ >= step - 1e-6 && steps < 8) {
        physicsAccumulator_ -= step;
        ++steps;
        float frameDt = deltaTime;
        inFixedStep = true;
        // Time::deltaTime() has to read the fixed step inside the hooks; the frame's own value is
        // put back after the step.
        deltaTime = step;
        for (size_t i = 0, n = live_.size(); i < n; ++i)
            if (Component* c = live_[i]; c && c->started_) c->OnFixedUpdate();
        for (auto& m : modules_)
            m->PhysicsStep(step);
        inFixedStep = false;
        deltaTime = frameDt;
    }
    // A 0.5 s frame at time scale 1 runs 8 steps, or 0.16 s, and loses the other 0.34 s.
    if (steps == 8) physicsAccumulator_ = 0;  // far behind: drop the backlog instead of spiralling

    // 2. Input events.
    for (auto& m : modules_)
        m->InputPhase();

    // 3. First-frame hooks, then per-frame hooks.
    if (!startQueue_.empty()) {
        std::vector<Component*> q;
        // Swapped out, so a component made live by an OnStart is queued for the next frame. One
        // that is not live at its turn is skipped; with startQueued_ cleared, MakeLive can queue
        // it again.
        q.swap(startQueue_);
        for (size_t i = 0; i < q.size(); ++i) {
            Component* c = q[i];
            c->startQueued_ = false;
            if (c->live_ && !c->started_) {
                c->started_ = true;
                c->OnStart();
            }
        }
    }
    for (size_t i = 0, n = live_.size(); i < n; ++i)
        if (Component* c = live_[i]; c && c->started_) c->OnUpdate();

    // 4. Main-thread tasks posted by other threads, then tweens, animation, routines.
    MainThread::RunPending();
    for (auto& m : modules_)
        m->AfterUpdate(deltaTime, unscaledDeltaTime);

    // 5. After-frame hooks, rendering, end of frame.
    for (size_t i = 0, n = live_.size(); i < n; ++i)
        if (Component* c = live_[i]; c && c->started_) c->OnLateUpdate();
    for (auto& m : modules_)
        m->Render();
    for (auto& m : modules_)
        m->EndOfFrame();
    // Loads and destroys both blank slots in live_, so CompactLive follows them, when no phase is
    // walking the list. Immediate destruction queued by a loading scene's hooks is carried out by
    // the next call.
    SceneManager::ProcessPending();
    RunDeferredDestroys();
    CompactLive();
    inFrame_ = false;
    current_ = prev ? prev : this;
}

// ---- Time ------------------------------------------------------------------------------------
float Time::deltaTime() {
    return World::Get().deltaTime;
}
float Time::unscaledDeltaTime() {
    return World::Get().unscaledDeltaTime;
}
float Time::timeScale() {
    return World::Get().timeScale;
}
void Time::SetTimeScale(float s) {
    // A negative scale would run game time backwards.
    World::Get().timeScale = std::max(0.0f, s);
}
void Time::SetPaused(bool p) {
    World::Get().paused = p;
}
bool Time::paused() {
    return World::Get().paused;
}
double Time::time() {
    return World::Get().gameTime;
}
double Time::unscaledTime() {
    return World::Get().realTime;
}
int64_t Time::frameCount() {
    return World::Get().frameCount;
}
bool Time::inFixedStep() {
    return World::Get().inFixedStep;
}

}  // namespace eng
