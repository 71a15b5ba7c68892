// Remote configuration: text values by key that a server (or, while developing, a local file)
// sends to retune the game without a release.
//
// Source. content/config/RemoteConfig.json names where values come from: "url" (http or https)
// or "file" (a JSON file; a relative path is taken from the working folder). The game's
// --remote-config URL|FILE option overrides both. With neither, the service still works on its
// defaults and every fetch fails ("no remote configuration source").
//
// Document. A JSON object of key to value, or an object whose "entries" member is one. String
// values are taken as they are, numbers in their JSON text ("45"), booleans as "true"/"false";
// a null value leaves the key out; objects and arrays are kept as their JSON text. A document
// that is not JSON, not an object, or larger than kMaxDocumentBytes fails the fetch.
//
// Threads. Every call is made on the main thread. A fetch reads its source on a worker thread
// (network timeouts: kConnectTimeoutMs to connect, kTotalTimeoutMs in all), so a slow or dead
// server never holds a frame up; the result comes back through eng::MainThread. Continuations
// attached to a RemoteTask always run on the main thread, in a later drain, never inline.
//
// The service's state (defaults, fetched and active values, last fetch) belongs to the running
// world: it starts empty with every world, and a fetch started in an earlier world never lands.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assets.h"

// The source as authored in content/config/RemoteConfig.json.
class RemoteConfigSettings : public eng::Asset {
    ENG_ASSET(RemoteConfigSettings)

    std::string url;   // http:// or https:// address of the values document; empty: none
    std::string file;  // a local values document (development); used when url is empty

    void Reflect(eng::FieldVisitor& v) override;
};

// Answer of the dependency check: whether the configured source can be used at all.
enum class RemoteDependencyStatus {
    Available,           // a usable URL or file, or no source (values stay the defaults)
    UnavailableMissing,  // the configured file does not exist
    UnavailableInvalid,  // the URL is not http(s), or the file is not a regular file
    UnavailableOther,    // not checked yet
};
const char* RemoteDependencyStatusName(RemoteDependencyStatus status);

enum class RemoteFetchStatus { NoFetchYet, Pending, Success, Failure };
const char* RemoteFetchStatusName(RemoteFetchStatus status);

// A piece of work of the service that ends once: completed, faulted (with a reason) or
// cancelled. Copies share the same task.
class RemoteTask {
public:
    enum class State { Running, Completed, Faulted, Canceled };

    RemoteTask();  // a running task
    static RemoteTask Ended(State state, std::string reason = {});

    State state() const;
    bool IsDone() const { return state() != State::Running; }
    bool IsCompleted() const { return state() == State::Completed; }
    bool IsFaulted() const { return state() == State::Faulted; }
    bool IsCanceled() const { return state() == State::Canceled; }
    const std::string& reason() const;

    // Runs `then` on the main thread once the task has ended (in the next drain when it already
    // has). The returned task ends after `then` has run: completed, or faulted when it threw.
    // Nothing runs if the world ends first.
    RemoteTask ContinueOnMainThread(std::function<void(const RemoteTask&)> then) const;
    // Main thread: ends a running task and posts its continuations; later calls do nothing.
    void End(State state, std::string reason = {}) const;

private:
    struct Shared;
    std::shared_ptr<Shared> s_;
};

class RemoteConfig {
public:
    static constexpr size_t kMaxDocumentBytes = 1 << 20;
    static constexpr long kConnectTimeoutMs = 3000;
    static constexpr long kTotalTimeoutMs = 8000;

    struct Source {
        std::string url, file;
        bool empty() const { return url.empty() && file.empty(); }
    };
    // An http:// or https:// text is a URL, anything else a file path; nullopt drops the
    // override. Kept across worlds (the runner sets it once per run).
    static void SetSourceOverride(std::optional<std::string> urlOrFile);
    static Source ConfiguredSource();

    // Checks the configured source and posts `then` with the answer to the main thread.
    static void CheckAndFixDependencies(std::function<void(RemoteDependencyStatus)> then);

    // Installs defaults (they answer GetValue for keys the fetched values lack); ends at once.
    static RemoteTask SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults);
    // Starts a fetch. Within `cacheLifetimeSeconds` of the last successful fetch the task
    // completes at once with those values; 0 always asks the source. Fails at once without a
    // source. The fetched values take effect with Activate().
    static RemoteTask Fetch(double cacheLifetimeSeconds);
    static RemoteFetchStatus LastFetchStatus();
    // Device time at which the last fetch ended ("YYYY-MM-DDTHH:MM:SS"); empty before any.
    static const std::string& LastFetchTime();
    // Why the last fetch failed; empty after a success.
    static const std::string& LastFetchError();
    // Makes the last fetched values the active ones. Takes effect at once; the task ends at once.
    static RemoteTask Activate();
    // The active value of `key`, else its default, else nothing.
    static std::optional<std::string> GetValue(const std::string& key);

    // Forgets defaults, values and fetch state (each world starts with this).
    static void Reset();

    // Parses a values document (see above); false with `error` set when it is refused.
    static bool ParseDocument(const std::string& text, std::map<std::string, std::string>& out,
                              std::string& error);
};
