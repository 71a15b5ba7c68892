#include "services/AnalyticsService.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/World.h"

namespace {

std::vector<AnalyticsEvent>& Store() {
    static std::vector<AnalyticsEvent> events;
    return events;
}

// Empties the record when a world starts, so runs and tests never see an earlier world's events.
class AnalyticsRecordModule : public eng::Module {
public:
    AnalyticsRecordModule() { AnalyticsService::Reset(); }
};
ENG_REGISTER_MODULE(AnalyticsRecordModule);

// The runner's "events" section: the events sent since the previous dump.
const bool kEventsSection = [] {
    eng::StateDump::AddSection("events", [] {
        nlohmann::json out = nlohmann::json::array();
        for (const AnalyticsEvent& e : AnalyticsService::Drain())
            out.push_back(AnalyticsService::ToJson(e));
        return out;
    });
    return true;
}();

}  // namespace

void AnalyticsService::Record(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    auto& store = Store();
    if (store.size() >= kMaxRecorded) store.erase(store.begin());
    store.push_back({name, std::move(parameters)});
}

void AnalyticsService::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    Record(name, std::move(parameters));
    eng::Log::Info("Analytics: " + Describe(Store().back()));
}

const std::vector<AnalyticsEvent>& AnalyticsService::Recorded() {
    return Store();
}

std::vector<AnalyticsEvent> AnalyticsService::Drain() {
    std::vector<AnalyticsEvent> out;
    out.swap(Store());
    return out;
}

void AnalyticsService::Reset() {
    Store().clear();
}

std::string AnalyticsService::ValueText(const AnalyticsValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    return fmt::format("{}", std::get<double>(value));
}

std::string AnalyticsService::Describe(const AnalyticsEvent& event) {
    std::string line = event.name;
    for (const AnalyticsParameter& p : event.parameters)
        line += " " + p.name + "=" + ValueText(p.value);
    return line;
}

nlohmann::json AnalyticsService::ToJson(const AnalyticsEvent& event) {
    nlohmann::json params = nlohmann::json::array();
    for (const AnalyticsParameter& p : event.parameters) {
        nlohmann::json value;
        std::visit([&](const auto& v) { value = v; }, p.value);
        params.push_back({{"name", p.name}, {"value", value}});
    }
    return {{"name", event.name}, {"params", params}};
}
