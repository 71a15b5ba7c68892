// Runs the game executable headless on a script and collects its state dumps, as tests and
// reviewers use it.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct HeadlessRun {
    int exitCode = -1;
    std::vector<nlohmann::json> dumps;
    std::string errors;  // what the game wrote to stderr
};

// Runs `script` in a fresh folder under `dir` (its preference store starts empty unless `keepData`).
inline HeadlessRun RunHeadless(const std::filesystem::path& dir, const std::string& script,
                               const std::string& extraOptions = "", bool keepData = false) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    if (!keepData) fs::remove_all(dir / "data");
    const fs::path scriptFile = dir / "script.txt", dumpFile = dir / "dump.jsonl",
                   errFile = dir / "stderr.txt";
    std::ofstream(scriptFile) << script;
    fs::remove(dumpFile);
    const std::string cmd = std::string(PINHEIST_BINARY) + " --headless " + extraOptions + " --data '" +
                            (dir / "data").string() + "' --script '" + scriptFile.string() + "' --dump '" +
                            dumpFile.string() + "' 2> '" + errFile.string() + "'";
    HeadlessRun r;
    const int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream dumps(dumpFile);
    for (std::string line; std::getline(dumps, line);)
        r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    r.errors = err.str();
    return r;
}

// The text of every log line of a dump.
inline std::vector<std::string> LogTexts(const nlohmann::json& dump) {
    std::vector<std::string> out;
    if (dump.contains("log"))
        for (const auto& l : dump["log"])
            out.push_back(l.value("text", ""));
    return out;
}

}  // namespace testsupport
