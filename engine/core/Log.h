// Console logging in two levels. Every line also lands in an in-memory capture
// that the headless runner drains into its dumps and tests can inspect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines written since the last Drain() (bounded: the oldest are dropped past 10000).
    static std::vector<LogLine> Drain();
    // Read-only view of everything captured and not yet drained.
    static const std::vector<LogLine>& Captured();
    static void ClearCapture();
    // Turns console echo on or off (the capture always runs).
    static void SetConsoleEcho(bool on);
    // Convenience for tests: true when a captured line contains `needle`.
    static bool Contains(std::string_view needle);
};

}  // namespace eng
