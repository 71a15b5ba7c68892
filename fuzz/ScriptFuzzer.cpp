// The headless runner's script parser on arbitrary text: errors name a line, nothing crashes, and
// every number the parser accepts is one the runner can use without a wrapping cast.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::Script script;
    std::string error;
    if (!app::ParseScript(text, "fuzz.txt", script, error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();  // an error that names no line
        return 0;
    }
    for (const auto& c : script.commands) {
        if (c.name == "frames" && std::stoll(c.args.at(0)) > INT32_MAX) __builtin_trap();
        if (c.name == "wait" && !(std::stod(c.args.at(0)) <= 86400)) __builtin_trap();
    }
    return 0;
}
