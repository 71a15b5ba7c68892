// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string contentDir;  // empty: the default content root
    std::string dataDir;     // empty: the user's data folder
    std::string scene;       // empty: the game's first scene
    std::optional<uint32_t> seed;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string scriptFile;
    std::string dumpFile;  // empty: dumps go to stdout
    bool debug = false;    // debug mode: the home screen's debug button and the developers' screen
    bool help = false;
};

// Parses argv; on failure returns false with `error` set.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace app
