// The analytics component's start-up: dependency check, login event, remote configuration
// defaults, the fetch and the six remote values written through GameBase, where the ad pacing
// (AdManager) and the level art set (LevelManager) read them.
#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <string>

#include "core/GameBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/AnalyticsManager.h"

namespace {

// One remote value: its key, where it goes and the range we accept. Integers outside the range
// would break the ad pacing (a negative wait, a level count no player reaches in years), so they
// are refused; the flags take any 32-bit integer and are true exactly for 1.
struct RemoteKey {
    const char* key;
    const char* property;  // as the read-back line names it
    bool flag;
    int min, max;
    int (*read)();  // the property now, as an integer (flags 1 / 0)
    void (*write)(int value);
};

const RemoteKey kRemoteKeys[] = {
    // A level number below which no interstitial is shown: 0 and 1 mean from the first level.
    {"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS", "GameBase.FirstOpenCountLevelWinTurnOnAds", false, 0, 100000,
     &GameBase::FirstOpenCountLevelWinTurnOnAds, &GameBase::SetFirstOpenCountLevelWinTurnOnAds},
    // End-game popups between two interstitials.
    {"COUNT_LEVEL_WIN_SHOW_ADS", "GameBase.CountLevelWinShowAds", false, 0, 1000,
     &GameBase::CountLevelWinShowAds, &GameBase::SetCountLevelWinShowAds},
    // Seconds between two interstitials, at most a day.
    {"INTERSTITIAL_TIME_LEVEL_COMPLETED", "GameBase.InterstitialTimeLevelCompleted", false, 0, 86400,
     &GameBase::InterstitialTimeLevelCompleted, &GameBase::SetInterstitialTimeLevelCompleted},
    {"USING_ONLY_ADMOB", "GameBase.UsingOnlyAdmob", true, INT_MIN, INT_MAX,
     [] { return GameBase::UsingOnlyAdmob() ? 1 : 0; }, [](int v) { GameBase::SetUsingOnlyAdmob(v == 1); }},
    // A level number.
    {"MIN_LEVEL_TO_CLEAN_BODY", "GameBase.MinLevelToCleanBody", false, 0, 100000,
     &GameBase::MinLevelToCleanBody, &GameBase::SetMinLevelToCleanBody},
    {"USING_SIMPLE_THEME_TYPE_3", "GameBase.UsingSimpleThemeType3", true, INT_MIN, INT_MAX,
     [] { return GameBase::UsingSimpleThemeType3() ? 1 : 0; },
     [](int v) { GameBase::SetUsingSimpleThemeType3(v == 1); }},
};

// A strict decimal 32-bit integer: an optional minus sign and digits, nothing else.
bool ParseDecimal(const std::string& text, int& out) {
    if (text.empty() || text[0] == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The remote text as it goes into a log line: at most 40 characters, control characters shown
// as '?', so a hostile value cannot forge or flood log lines.
std::string Quoted(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, 40))
        shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return "'" + shown + (text.size() > 40 ? "…'" : "'");
}

std::string Shown(const RemoteKey& k, int value) {
    if (k.flag) return value == 1 ? "True" : "False";
    return std::to_string(value);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& AnalyticsManager::RemoteDefaults() {
    static const std::vector<std::pair<std::string, std::string>> defaults = {
        {"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS", "2"},
        {"INTERSTITIAL_TIME_LEVEL_COMPLETED", "30"},
        {"COUNT_LEVEL_WIN_SHOW_ADS", "2"},
        {"USING_ONLY_ADMOB", "1"},
        {"MIN_LEVEL_TO_CLEAN_BODY", "10"},
        {"USING_SIMPLE_THEME_TYPE_3", "0"},
    };
    return defaults;
}

void AnalyticsManager::OnStart() {
    // Every copy of this object (its scene loaded again) repeats the whole start-up, login
    // event included.
    eng::DontDestroyOnLoad(gameObject());
    eng::Ref<AnalyticsManager> self(this);
    RemoteConfig::CheckAndFixDependencies([self](RemoteDependencyStatus status) {
        if (AnalyticsManager* manager = self.get()) manager->OnDependencyStatus(status);
    });
}

void AnalyticsManager::OnDependencyStatus(RemoteDependencyStatus status) {
    dependencyStatus = status;
    if (status != RemoteDependencyStatus::Available) {
        eng::Log::Error(std::string("Could not resolve all remote configuration dependencies: ") +
                        RemoteDependencyStatusName(status));
        return;
    }
    eng::StartRoutine(this, InitializeRemoteConfig());  // not waited for
    AnalyticsService::LogEvent(kEventLogin);
}

namespace {

// Installs the defaults; the task ends once "RemoteConfig configured and ready!" is logged.
RemoteTask InstallDefaults() {
    return RemoteConfig::SetDefaults(AnalyticsManager::RemoteDefaults())
        .ContinueOnMainThread(
            [](const RemoteTask&) { eng::Log::Info("RemoteConfig configured and ready!"); });
}

}  // namespace

// Each step's task lives in a named local and is awaited through a named awaiter: g++ 12
// destroys a temporary of a co_await's full expression twice when it holds a non-trivial
// object, so no such temporaries here.
eng::Routine AnalyticsManager::InitializeRemoteConfig() {
    // Our analytics service collects from its start, so enabling collection needs no call.
    RemoteTask defaultsReady = InstallDefaults();
    eng::WaitUntil defaultsWait([defaultsReady] { return defaultsReady.IsDone(); });
    co_await defaultsWait;
    RemoteTask fetched = FetchDataAsync();
    eng::WaitUntil fetchWait([fetched] { return fetched.IsDone(); });
    co_await fetchWait;
}

RemoteTask AnalyticsManager::FetchDataAsync() {
    eng::Log::Info("Fetching data...");
    const RemoteTask fetch = RemoteConfig::Fetch(0);
    if (fetch.IsCanceled())
        eng::Log::Info("Fetch canceled.");
    else if (fetch.IsFaulted())
        eng::Log::Info("Fetch encountered an error.");
    else if (fetch.IsCompleted())
        eng::Log::Info("Fetch completed successfully!");
    return fetch.ContinueOnMainThread([](const RemoteTask&) { OnFetchDone(); });
}

void AnalyticsManager::OnFetchDone() {
    if (RemoteConfig::LastFetchStatus() != RemoteFetchStatus::Success) {
        if (!RemoteConfig::LastFetchError().empty())
            eng::Log::Info("Remote configuration fetch failed: " + RemoteConfig::LastFetchError());
        eng::Log::Info("Fetching data did not completed!");
        return;
    }
    RemoteConfig::Activate().ContinueOnMainThread([](const RemoteTask&) {
        eng::Log::Info(fmt::format("Remote data loaded and ready (last fetch time {0}).",
                                   RemoteConfig::LastFetchTime()));
    });
    // Activation takes effect at once, so the values read here are the fetched ones.
    if (!ApplyRemoteValues()) return;
    eng::Log::Info("Remote configuration values:");
    for (const RemoteKey& k : kRemoteKeys) {
        const bool first = &k == &kRemoteKeys[0];
        eng::Log::Info(std::string(first ? " " : "") + k.property + " " + Shown(k, k.read()));
    }
    eng::Log::Info("Remote configuration values applied.");
}

bool AnalyticsManager::ApplyRemoteValues() {
    for (const RemoteKey& k : kRemoteKeys) {
        const std::optional<std::string> text = RemoteConfig::GetValue(k.key);
        int value = 0;
        std::string refusal;
        if (!text)
            refusal = "is missing";
        else if (!ParseDecimal(*text, value))
            refusal = Quoted(*text) + " is not a decimal 32-bit integer";
        else if (value < k.min || value > k.max)
            refusal = Quoted(*text) + " is outside " + std::to_string(k.min) + ".." + std::to_string(k.max);
        if (!refusal.empty()) {
            // A refused value stops here, as a value that does not parse always has: the keys
            // before keep their new values, this one and the rest keep the ones they had.
            eng::Log::Error(std::string("Remote value of ") + k.key + " " + refusal + "; " + k.property +
                            " keeps " + Shown(k, k.read()));
            return false;
        }
        k.write(value);
    }
    return true;
}
