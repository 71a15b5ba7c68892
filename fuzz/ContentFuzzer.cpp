// Content loading from arbitrary bytes: every kind of content file (template, scene, configuration
// asset, project settings). The first byte picks the kind, the rest is the file. Loading may
// report errors; it must never crash, hang, overflow the stack or trip a sanitizer.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/ContentErrors.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

namespace {

// A content root of its own with a few files the fuzzed ones can name (a template to instance, a
// configuration asset, a sprite that does not exist).
fs::path Root() {
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("pinheist-fuzz-content-" + std::to_string(getpid()));
        fs::create_directories(r / "templates");
        fs::create_directories(r / "scenes");
        fs::create_directories(r / "config");
        std::ofstream(r / "templates" / "Base.json")
            << R"({"name": "Base", "components": [{"type": "BoxCollider2D", "size": [1, 1]}],
                   "children": [{"name": "Handle", "position": [0, 1]}]})";
        return r;
    }();
    return root;
}

eng::World& TheWorld() {
    static eng::World* world = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::Log::SetConsoleEcho(false);
        eng::ContentPaths::SetRoot(Root().string());
        return new eng::World();
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::World& world = TheWorld();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    eng::Log::ClearCapture();
    eng::Assets::ClearCache();
    switch (data[0] % 4) {
        case 0: {
            auto root = eng::LoadTemplateFromString(text, "Fuzzed");
            (void)root;
            break;
        }
        case 1: {
            std::ofstream(Root() / "scenes" / "Fuzzed.json", std::ios::binary | std::ios::trunc) << text;
            eng::Scene* scene = world.CreateScene("Fuzzed");
            if (scene) eng::LoadSceneFile("Fuzzed", *scene);
            eng::SceneManager::UnloadScene("Fuzzed");
            world.Tick(1.0f / 60);  // the scene goes, with whatever it built
            break;
        }
        case 2: {
            auto asset = eng::LoadConfigFromString(text, "Fuzzed");
            (void)asset;
            break;
        }
        default: {
            eng::ContentErrors errors("project.json");
            eng::ProjectSettings settings;
            if (settings.Parse(text, errors)) settings.Apply(errors);
            break;
        }
    }
    return 0;
}
