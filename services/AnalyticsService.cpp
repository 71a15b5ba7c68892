/*
 * Keeps one process-wide list of recorded events and at most one AnalyticsSender, both behind
 * function-local statics. Record puts an event in the list and then, if a sender exists, hands it
 * a copy; LogEvent adds the log line on top. StartSending merges config, caller override and
 * platform into settings before building the sender, and StopSending takes it down again. Nothing
 * here locks the list, so calls that touch it belong on one thread. Two state dump sections read
 * the list and the sender's counters.
 */
#include "services/AnalyticsService.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "services/AnalyticsConfig.h"
#include "services/AnalyticsSender.h"

namespace {

// Built on first call, like the two statics below, so code that runs during static initialisation
// finds it already constructed.
std::unique_ptr<AnalyticsSender>& SenderSlot() {
    static std::unique_ptr<AnalyticsSender> sender;
    return sender;
}

std::function<void(const std::string&)>& Fault() {
    static std::function<void(const std::string&)> fault;
    return fault;
}

std::vector<AnalyticsEvent>& Store() {
    static std::vector<AnalyticsEvent> events;
    return events;
}

// Empties the record when a world starts, so runs and tests never see an earlier world's events.
// It also brings the sender's log lines into the game's log, once a frame.
class AnalyticsRecordModule : public eng::Module {
public:
    // Clearing happens on creation and not on destruction, so the events stay readable after their
    // world has ended.
    AnalyticsRecordModule() { AnalyticsService::Reset(); }
    void EndOfFrame() override { AnalyticsService::PumpSenderLog(); }
};
ENG_REGISTER_MODULE(AnalyticsRecordModule);

// The runner's "events" section: the events sent since the previous dump.
const bool kEventsSection = [] {
    // The bool exists only so that its initialiser runs this registration before the program needs
    // a dump.
    eng::StateDump::AddSection("events", [] {
        nlohmann::json out = nlohmann::json::array();
        for (const AnalyticsEvent& e : AnalyticsService::Drain())
            out.push_back(AnalyticsService::ToJson(e));
        return out;
    });
    return true;
}();

// The runner's "analyticsOutbox" section: where the events go and how many wait.
const bool kOutboxSection = [] {
    eng::StateDump::AddSection("analyticsOutbox", []() -> nlohmann::json {
        AnalyticsSender* sender = AnalyticsService::Sender();
        // Without a sender the whole section is null, which differs from a running sender that has
        // no collector.
        if (!sender) return nullptr;
        const AnalyticsSender::Stats st = sender->stats();
        const std::string& url = sender->settings().collectorUrl;
        return {{"collector", url.empty() ? nlohmann::json(nullptr) : nlohmann::json(url)},
                {"inFile", st.inFile},
                {"waiting", st.waiting},
                {"delivered", st.delivered},
                {"failedAttempts", st.failedAttempts},
                {"dropped", st.dropped}};
    });
    return true;
}();

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void AnalyticsService::Record(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    // Runs before anything is changed, so a throwing fault leaves both the record and the outbox
    // without this event.
    if (Fault()) Fault()(name);
    auto& store = Store();
    // With 10000 events stored, the oldest goes first and the new one brings the size back to
    // 10000.
    if (store.size() >= kMaxRecorded) store.erase(store.begin());
    store.push_back({name, std::move(parameters)});
    // The parameters were moved into the store, so the copy is taken from there. The time is fixed
    // now, so batching and retries do not shift it.
    if (AnalyticsSender* sender = Sender()) sender->Enqueue({name, store.back().parameters, NowMs()});
}

void AnalyticsService::StartSending(const std::string& dataDir, const std::optional<std::string>& collector) {
    // The old worker must have ended before a new sender opens the same outbox.
    StopSending();
    std::vector<std::string> errors;
    AnalyticsSenderSettings settings;
    std::string loadError;
    if (auto config = eng::Assets::Get<AnalyticsConfig>("AnalyticsConfig", &loadError))
        settings = config->Settings(errors);
    else
        errors.push_back("AnalyticsConfig: " + loadError + "; sending with the default settings");
    if (collector) {
        settings.collectorUrl.clear();
        if (AnalyticsSenderSettings::IsCollectorUrl(*collector))
            settings.collectorUrl = *collector;
        else if (!collector->empty())
            errors.push_back("Analytics: collector '" + *collector +
                             "' is not an http or https URL; events stay in the outbox");
    }
    for (const std::string& e : errors)
        eng::Log::Error(e);
    // Set after the config is applied, so the running platform always wins.
    settings.platform = eng::Platform::KindName(eng::Platform::Current());
    const std::string path = dataDir.empty()
                                 ? std::string()
                                 : (std::filesystem::path(dataDir) / AnalyticsOutbox::kFileName).string();
    SenderSlot() = std::make_unique<AnalyticsSender>(path, settings);
    SenderSlot()->Start();
    eng::Log::Info(settings.collectorUrl.empty() ? "Analytics: no collector set; events stay in the outbox"
                                                 : "Analytics: sending events to " + settings.collectorUrl);
}

void AnalyticsService::StopSending() {
    if (!SenderSlot()) return;
    SenderSlot()->Stop();
    // Must follow Stop, since the worker can log until it ends, and precede reset, which destroys
    // the queued lines.
    PumpSenderLog();
    SenderSlot().reset();
}

AnalyticsSender* AnalyticsService::Sender() {
    return SenderSlot().get();
}

void AnalyticsService::PumpSenderLog() {
    if (!SenderSlot()) return;
    for (const AnalyticsSender::LogLine& line : SenderSlot()->TakeLogLines())
        eng::Log::Write(line.error ? eng::LogLevel::Error : eng::LogLevel::Info, line.text);
}

void AnalyticsService::SetFaultForTesting(std::function<void(const std::string& name)> fault) {
    Fault() = std::move(fault);
}

void AnalyticsService::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    Record(name, std::move(parameters));
    // Record has taken the parameters, so the text is built from the stored event.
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
    // Gives 0.1 as "0.1", where std::to_string would give "0.100000".
    return fmt::format("{}", std::get<double>(value));
}

std::string AnalyticsService::Describe(const AnalyticsEvent& event) {
    std::string line = event.name;
    for (const AnalyticsParameter& p : event.parameters)
        line += " " + p.name + "=" + ValueText(p.value);
    return line;
}

nlohmann::json AnalyticsService::ParamsJson(const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json params = nlohmann::json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::json value;
        // Assigning the held type keeps numbers as JSON numbers: int64_t 1 becomes 1, not "1".
        std::visit([&](const auto& v) { value = v; }, p.value);
        params.push_back({{"name", p.name}, {"value", std::move(value)}});
    }
    return params;
}

nlohmann::json AnalyticsService::ToJson(const AnalyticsEvent& event) {
    return {{"name", event.name}, {"params", ParamsJson(event.parameters)}};
}
