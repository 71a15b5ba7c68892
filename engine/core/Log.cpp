/*
 * Feeds two outputs from one lazily built state: the console, which can be muted, and a bounded
 * capture that is filled regardless. The level wrappers go through Write, while draining,
 * searching and clearing act on the capture alone.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace eng {
namespace {

constexpr size_t kMaxCaptured = 10000;

struct LogState {
    std::vector<LogLine> lines;
    bool echo = true;
    std::shared_ptr<spdlog::logger> console;
    LogState() {
        // spdlog throws if a logger name is registered twice, so this must run once per process;
        // State() ensures that.
        console = spdlog::stderr_color_mt("pinheist");
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
};

LogState& State() {
    static LogState s;
    return s;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.echo) {
        if (level == LogLevel::Error)
            s.console->error("{}", text);
        else
            s.console->info("{}", text);
    }
    // At 10000 lines the oldest 1000 go in one erase, leaving 9001 after the push, so the costly
    // front erase is rare.
    if (s.lines.size() >= kMaxCaptured) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 10);
    s.lines.push_back({level, std::string(text)});
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

std::vector<LogLine> Log::Drain() {
    std::vector<LogLine> out;
    out.swap(State().lines);
    return out;
}

const std::vector<LogLine>& Log::Captured() {
    return State().lines;
}
void Log::ClearCapture() {
    State().lines.clear();
}
void Log::SetConsoleEcho(bool on) {
    State().echo = on;
}

bool Log::Contains(std::string_view needle) {
    for (const auto& l : State().lines)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace eng
