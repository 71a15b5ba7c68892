// The headless runner's script: one command per line, '#' starts a comment.
// Arguments are separated by spaces; an argument with spaces can be written in double quotes
// ("Pin (1)"), with \" and \\ inside. Commands whose last argument is a path or text take the
// rest of the line, so `tap-object Level/Pins/Pin (1)` works without quotes. `ad` takes its
// words as separate arguments: `ad fill on`, `ad fill off`, `ad watch`, `ad close`.
#pragma once

#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Parses a script; on failure returns false with `error` naming the line.
bool ParseScript(const std::string& text, const std::string& fileName, Script& out, std::string& error);
bool LoadScript(const std::string& path, Script& out, std::string& error);

}  // namespace app
