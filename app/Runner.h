// Runs the game: windowed at the display rate, or headless with a script of inputs in fixed
// frames of 1/60 s, writing JSON state dumps and PNG screenshots.
#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Script.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace app {

class Runner {
public:
    explicit Runner(const Options& opt);
    ~Runner();

    // Returns the process exit code: 0 done, 1 start-up failure, 2 script error.
    int Run();

    // Exposed for tests.
    static constexpr float kFrame = 1.0f / 60.0f;
    // Finds an object by path from a scene root ("Canvas/Home/BtnPlay"), inactive ones included;
    // falls back to the first active object whose path ends with `path`.
    static eng::GameObject* FindByPath(const std::string& path);
    static std::string PathOf(const eng::GameObject* g);
    nlohmann::json Dump();

private:
    bool Start(std::string& error);
    int RunHeadless();
    int RunWindowed();
    // Runs one script command; returns an error message, empty on success.
    std::string Execute(const ScriptCommand& c);
    void Frames(int n);
    void PumpWindowEvents();
    bool ScreenPointOf(eng::GameObject* g, float& x, float& y, std::string& error);

    Options opt_;
    Script script_;
    eng::World* world_ = nullptr;
    std::FILE* dumpOut_ = nullptr;
    bool quit_ = false;
};

}  // namespace app
