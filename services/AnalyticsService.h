// The analytics service behind every event the game sends: it records each event (name and
// ordered, typed parameters) and, for LogEvent, writes the log line
// "Analytics: <event> <name>=<value> …".
// The recorded events are what the runner's "events" dump section shows (the events since the
// last dump) and what tests inspect.
//
// The record belongs to the running world: it is emptied whenever a world is created, so each
// test and each run starts from no events. It keeps at most kMaxRecorded events, dropping the
// oldest first.
//
// Behind the record, once StartSending() has run (the game executable does at start-up), every
// event also goes to the outbox in the data folder and from there to the collector
// (AnalyticsSender, AnalyticsOutbox); the main thread's share is one short hand-over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

// One parameter value: text, a whole number or a floating-point number.
using AnalyticsValue = std::variant<std::string, int64_t, double>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
    static constexpr size_t kMaxRecorded = 10000;

    // Sends one event: records it and logs it. Never throws for any name or value.
    static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
    // Sends one event without the log line, for senders that write their own lines and carry
    // values that stay out of the log (ad unit identifiers).
    static void Record(const std::string& name, std::vector<AnalyticsParameter> parameters = {});

    // Events sent and not yet drained, oldest first.
    static const std::vector<AnalyticsEvent>& Recorded();
    // The recorded events, leaving the record empty.
    static std::vector<AnalyticsEvent> Drain();
    static void Reset();

    // "<event> <name>=<value> …", values in plain decimal (doubles in their shortest exact form).
    static std::string Describe(const AnalyticsEvent& event);
    static std::string ValueText(const AnalyticsValue& value);

    // Starts the outbox and its sender: <dataDir>/analytics.sqlite (in memory when dataDir is
    // empty), settings from content/config/AnalyticsConfig.json, its collectorUrl replaced by
    // `collector` when given (an empty one means none; a URL that is not http or https is refused
    // with an error line and means none). A running sender is stopped first.
    static void StartSending(const std::string& dataDir, const std::optional<std::string>& collector);
    // Stops the sender (bounded wait, see AnalyticsSender) and writes its last log lines.
    static void StopSending();
    // The running sender, or none.
    static class AnalyticsSender* Sender();
    // Writes the sender's queued log lines to the game's log; the world does so every frame.
    static void PumpSenderLog();

    // Tests: called with each event's name before it is recorded; what it throws reaches the caller.
    static void SetFaultForTesting(std::function<void(const std::string& name)> fault);
    // {"name": "...", "params": [{"name": ..., "value": ...}, …]}: an ordered list, since the
    // order of the parameters is part of the event.
    static nlohmann::json ToJson(const AnalyticsEvent& event);
    // The parameters alone, as that ordered list. Touches no shared state (the sender's worker
    // calls it).
    static nlohmann::json ParamsJson(const std::vector<AnalyticsParameter>& parameters);
};
