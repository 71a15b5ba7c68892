// Scenes: named sets of root objects. Several can be loaded at once (additive loading); one is
// active and receives newly created objects. A hidden scene keeps objects alive across loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }
    // Adds a detached object tree as a root of this scene and activates it.
    GameObject* AddRoot(std::shared_ptr<GameObject> obj);

private:
    friend class GameObject;
    friend class SceneManager;
    friend class World;
    friend void DontDestroyOnLoad(GameObject* obj);
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    bool loaded_ = false;
};

enum class LoadSceneMode { Single, Additive };

// A background scene load. It reports progress up to 0.9 while loading; with
// `allowSceneActivation` false it then waits, and activates (progress 1, isDone) at the end of
// the first frame after activation is allowed.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    bool failed() const { return failed_; }
    // Runs once when the operation is done (at once if it already is).
    void OnCompleted(std::function<void()> f);

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    int framesLeft_ = 0;
    std::string sceneName_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    std::vector<std::function<void()>> completed_;
};

class SceneManager {
public:
    // Fills a scene with the objects of scene file `name`, detached and not yet activated.
    // Set by the content module. Returns false (and logs) when the scene cannot be loaded.
    using Loader = std::function<bool(const std::string& name, Scene& into)>;
    static void SetLoader(Loader l);

    // Loads at the end of the current frame (or immediately when no frame is running).
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool UnloadScene(const std::string& name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* s);
    static Scene* GetSceneByName(const std::string& name);
    static std::vector<Scene*> LoadedScenes();
    // Frames a background load takes before it is ready (progress 0.9). Default 3.
    static void SetAsyncLoadFrames(int frames);

    // Engine internals: run pending loads (end of frame).
    static void ProcessPending();
    static bool LoadNow(const std::string& name, LoadSceneMode mode);
};

}  // namespace eng
