/*
 * Loads, unloads and finds scenes on top of World, which owns them. One static state holds the
 * loader and the queues; ProcessPending, called near the end of World::Tick, works off the plain
 * loads first and then takes one step of the background load at the front. Both kinds end in
 * LoadNow, which lets the loader fill a temporary scene before old scenes are unloaded and the new
 * roots activated. The loader must be installed after the World is built, because its constructor
 * resets this state.
 */
#include "engine/core/Scene.h"

#include <deque>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

Scene::~Scene() = default;

GameObject* Scene::AddRoot(std::shared_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    raw->parent_ = nullptr;
    if (!loaded_) {
        // A scene being filled by its loader: the roots wait, detached, until the scene is
        // registered and they are activated in order.
        roots_.push_back(std::move(obj));
        return raw;
    }
    roots_.push_back(std::move(obj));
    // The cached world placement may stem from a former parent. It is marked stale, and the scene
    // set, before activation, so code run by the activation finds both right.
    raw->transform().MarkDirty();
    raw->SetSceneRecursive(this);
    raw->RecomputeActive(true);
    return raw;
}

void AsyncOperation::OnCompleted(std::function<void()> f) {
    if (done_) {
        if (f) f();
        return;
    }
    completed_.push_back(std::move(f));
}

namespace {

struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
};

struct SceneManagerState {
    SceneManager::Loader loader;
    std::deque<PendingLoad> pending;
    std::deque<std::shared_ptr<AsyncOperation>> async;
    int asyncFrames = 3;
};

SceneManagerState& S() {
    static SceneManagerState s;
    return s;
}

}  // namespace

void SceneManager::SetLoader(Loader l) {
    S().loader = std::move(l);
}
void SceneManager::SetAsyncLoadFrames(int frames) {
    S().asyncFrames = std::max(0, frames);
}

bool SceneManager::LoadNow(const std::string& nameArg, LoadSceneMode mode) {
    // A copy: the caller's string often lives in a component of a scene this load unloads (the
    // win screen's city button names the city scene), and is read again after that.
    const std::string name = nameArg;
    World& w = World::Get();
    if (!S().loader) {
        Log::Error("LoadScene: no scene loader is installed (scene '" + name + "')");
        return false;
    }
    // The loader fills a scene the World does not know yet, so a failed load returns with the
    // current scenes untouched.
    auto fresh = std::make_unique<Scene>(name);
    if (!S().loader(name, *fresh)) {
        Log::Error("LoadScene: scene '" + name + "' could not be loaded");
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        // UnloadScene erases from w.scenes(), so the unloading loop walks a copy of the pointers.
        std::vector<Scene*> old;
        for (auto& s : w.scenes())
            old.push_back(s.get());
        for (Scene* s : old)
            w.UnloadScene(s);
    }
    // Take the loaded roots out, register the scene, then activate them in order.
    std::vector<std::shared_ptr<GameObject>> roots;
    roots.swap(fresh->roots_);
    Scene* scene = w.CreateScene(name);
    scene->loaded_ = true;
    // Set before the roots are added, so hooks run by their activation see the new active scene.
    // An additive load keeps the current one.
    if (mode == LoadSceneMode::Single || !w.activeScene()) w.SetActiveScene(scene);
    for (auto& r : roots)
        scene->AddRoot(std::move(r));
    return true;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    World& w = World::Get();
    if (w.inFrame())
        S().pending.push_back({name, mode});
    else
        LoadNow(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    op->mode_ = mode;
    op->framesLeft_ = S().asyncFrames;
    S().async.push_back(op);
    return op;
}

void SceneManager::ProcessPending() {
    auto& st = S();
    while (!st.pending.empty()) {
        // Copied and popped before the load: hooks run by it may call LoadScene, which appends to
        // this queue during a frame and is served by the same loop.
        PendingLoad p = st.pending.front();
        st.pending.pop_front();
        LoadNow(p.name, p.mode);
    }
    // Background loads run one after the other; one held at 0.9 holds the ones behind it.
    while (!st.async.empty()) {
        auto op = st.async.front();
        int total = std::max(1, st.asyncFrames);
        if (op->framesLeft_ > 0) {
            --op->framesLeft_;
            // With 3 frames the calls give 0.9 * 1/3 = 0.3, then 0.6, then 0.9; the third goes on
            // to the activation below.
            op->progress_ = 0.9f * (1.0f - static_cast<float>(op->framesLeft_) / static_cast<float>(total));
            if (op->framesLeft_ > 0) break;
        }
        op->progress_ = 0.9f;
        if (!op->allowSceneActivation) break;
        st.async.pop_front();
        op->failed_ = !LoadNow(op->sceneName_, op->mode_);
        op->progress_ = 1.0f;
        op->done_ = true;
        // A failed load gets here too, so callbacks must ask failed(). As done_ is set, a function
        // added by a callback runs at once and does not join the list being walked.
        auto cbs = std::move(op->completed_);
        for (auto& f : cbs)
            if (f) f();
        break;  // at most one activation per frame
    }
}

bool SceneManager::UnloadScene(const std::string& name) {
    World& w = World::Get();
    for (auto& s : w.scenes())
        if (s->name() == name) {
            w.UnloadScene(s.get());
            return true;
        }
    return false;
}

Scene* SceneManager::GetActiveScene() {
    return World::Get().activeScene();
}

bool SceneManager::SetActiveScene(Scene* s) {
    if (!s) return false;
    World& w = World::Get();
    // Only pointers are compared. The persistent scene is not in this list, so passing it returns
    // false.
    for (auto& sc : w.scenes())
        if (sc.get() == s) {
            w.SetActiveScene(s);
            return true;
        }
    return false;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : World::Get().scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : World::Get().scenes())
        out.push_back(s.get());
    return out;
}

void ResetSceneManagerState() {
    auto& st = S();
    st.pending.clear();
    st.async.clear();
    st.asyncFrames = 3;
    st.loader = nullptr;
}

}  // namespace eng
