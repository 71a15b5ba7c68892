// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/Platform.h"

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
    // Where remote configuration comes from (an http(s) URL or a JSON file); unset: the source
    // of content/config/RemoteConfig.json.
    std::optional<std::string> remoteConfig;
    // The kind of device the game poses as: phone-only rules (analytics events, vibration) run
    // on android and ios.
    eng::Platform::Kind platform = eng::Platform::Kind::Desktop;
    std::optional<std::string> collector;  // analytics collector URL; unset: the configured one
    bool help = false;
};

// Parses argv; on failure returns false with `error` set.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();

}  // namespace app
