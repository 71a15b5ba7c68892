/*
 * Fetches a JSON document of text values and answers lookups from it, falling back to defaults.
 * Fetch picks a source with ConfiguredSource and starts a worker that runs FetchFrom, which reads
 * the body and parses it; the result is posted back to Land, which stores it and ends the task.
 * Landed values stay apart in the fetched map until Activate copies them to the active map that
 * GetValue reads first. The one ServiceState has no lock, so only main-thread code may touch it;
 * the worker works on copies and its own locals.
 */
#include "services/RemoteConfig.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/StateDump.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"

void RemoteConfigSettings::Reflect(eng::FieldVisitor& v) {
    v("url", url);
    v("file", file);
}

const char* RemoteDependencyStatusName(RemoteDependencyStatus status) {
    switch (status) {
        case RemoteDependencyStatus::Available:
            return "Available";
        case RemoteDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case RemoteDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case RemoteDependencyStatus::UnavailableOther:
            break;
    }
    // Reached for UnavailableOther and for any number outside the enum, so the caller gets a valid
    // string in each case.
    return "UnavailableOther";
}

const char* RemoteFetchStatusName(RemoteFetchStatus status) {
    switch (status) {
        case RemoteFetchStatus::Pending:
            return "Pending";
        case RemoteFetchStatus::Success:
            return "Success";
        case RemoteFetchStatus::Failure:
            return "Failure";
        case RemoteFetchStatus::NoFetchYet:
            break;
    }
    return "NoFetchYet";
}

// ---- RemoteTask ------------------------------------------------------------------------------

struct RemoteTask::Shared {
    // No lock guards these fields: the worker in Fetch only carries a copy of the task, and Land
    // ends it on the main thread.
    State state = State::Running;
    std::string reason;
    std::vector<std::function<void(const RemoteTask&)>> continuations;
};

RemoteTask::RemoteTask() : s_(std::make_shared<Shared>()) {}

RemoteTask RemoteTask::Ended(State state, std::string reason) {
    RemoteTask t;
    // A fresh task has no continuations, so this only records the outcome. Passing Running would
    // leave the task running, because End ignores that state.
    t.End(state, std::move(reason));
    return t;
}

RemoteTask::State RemoteTask::state() const {
    return s_->state;
}

const std::string& RemoteTask::reason() const {
    return s_->reason;
}

RemoteTask RemoteTask::ContinueOnMainThread(std::function<void(const RemoteTask&)> then) const {
    RemoteTask after;
    // The wrapper owns a copy of the follow-up task, so chained work can end even if the caller
    // dropped its own copy. End is const because the state sits behind the shared pointer, which
    // lets this non-mutable lambda call it.
    auto run = [after, then = std::move(then)](const RemoteTask& ended) {
        try {
            if (then) then(ended);
        } catch (const std::exception& e) {
            // The follow-up is ended before the rethrow; otherwise anything chained to it would
            // wait forever.
            after.End(State::Faulted, e.what());
            throw;  // the main-thread queue logs it
        } catch (...) {
            after.End(State::Faulted, "unknown error");
            throw;
        }
        after.End(State::Completed);
    };
    if (s_->state == State::Running) {
        s_->continuations.push_back(std::move(run));
    } else {
        // An ended task no longer looks at its continuation list, so the work is posted directly.
        // The copy of the task keeps the shared state alive until the queue runs it.
        RemoteTask self = *this;
        eng::MainThread::Post([self, run = std::move(run)] { run(self); });
    }
    return after;
}

void RemoteTask::End(State state, std::string reason) const {
    // The first ending wins: after a fault, a later End with Completed changes neither state nor
    // reason.
    if (s_->state != State::Running || state == State::Running) return;
    s_->state = state;
    s_->reason = std::move(reason);
    // The list is moved out because each continuation runs once, and this also releases what the
    // callbacks captured once they have run. The clear that follows is needed since a moved-from
    // vector has no guaranteed content.
    auto continuations = std::move(s_->continuations);
    s_->continuations.clear();
    RemoteTask self = *this;
    for (auto& then : continuations)
        eng::MainThread::Post([self, then = std::move(then)] { then(self); });
}

// ---- the service -----------------------------------------------------------------------------

namespace {

struct ServiceState {
    std::map<std::string, std::string> defaults, fetched, active;
    RemoteFetchStatus status = RemoteFetchStatus::NoFetchYet;
    std::string time, error;
    // Epoch seconds of the last success; -1 means none yet, which keeps Fetch from taking the
    // cache shortcut.
    long long lastSuccessEpoch = -1;
};

ServiceState& Service() {
    // Built on first use, so it is ready even for code that runs during static initialization.
    static ServiceState s;
    return s;
}

// The HTTP client's one-time set-up is not thread-safe: it runs on the main thread, before any
// worker uses the client.
void EnsureHttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string>& SourceOverride() {
    static std::optional<std::string> o;
    return o;
}

// Each world starts with an empty service.
class RemoteConfigModule : public eng::Module {
public:
    RemoteConfigModule() { RemoteConfig::Reset(); }
};
ENG_REGISTER_MODULE(RemoteConfigModule);

// The runner's "remoteConfig" section: where values come from and how the last fetch went.
const bool kRemoteConfigSection = [] {
    eng::StateDump::AddSection("remoteConfig", [] {
        const ServiceState& s = Service();
        const RemoteConfig::Source source = RemoteConfig::ConfiguredSource();
        return nlohmann::json{{"source", source.url.empty() ? source.file : source.url},
                              {"lastFetchStatus", RemoteFetchStatusName(s.status)},
                              {"lastFetchTime", s.time},
                              {"lastFetchError", s.error}};
    });
    return true;
}();

bool IsHttpUrl(const std::string& text) {
    std::string lower = text.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (lower.rfind("http://", 0) == 0 && text.size() > 7) ||
           (lower.rfind("https://", 0) == 0 && text.size() > 8);
}

long long NowEpoch() {
    return eng::Clock::ToEpochSeconds(eng::Clock::Now());
}

struct FetchResult {
    bool ok = false;
    std::map<std::string, std::string> values;
    std::string error;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    // The limit is 1048576 bytes and may be reached exactly. With 1048000 bytes held, a chunk of
    // 1000 would make 1049000, so 0 is returned; libcurl sees fewer bytes than it offered and
    // stops with CURLE_WRITE_ERROR, which ReadUrl turns into the size message.
    if (body->size() + n > RemoteConfig::kMaxDocumentBytes) return 0;  // aborts the transfer
    body->append(data, n);
    return n;
}

// Worker thread: touches nothing but its own locals.
bool ReadUrl(const std::string& url, std::string& body, std::string& error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "the HTTP client could not start";
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required on worker threads
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, RemoteConfig::kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, RemoteConfig::kTotalTimeoutMs);
    // Up to three redirects are followed, and the protocol lists below keep both the first request
    // and the redirects on http or https.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle is released before the result is examined, so every return below is free of
    // clean-up; the response code had to be read first.
    curl_easy_cleanup(curl);
    if (rc == CURLE_WRITE_ERROR) {
        error = "the document is larger than " + std::to_string(RemoteConfig::kMaxDocumentBytes) + " bytes";
        return false;
    }
    if (rc != CURLE_OK) {
        error = std::string("request failed: ") + curl_easy_strerror(rc);
        return false;
    }
    // libcurl reports success for any completed exchange, a 404 page included, so the status needs
    // its own test.
    if (status < 200 || status > 299) {
        error = "the server answered HTTP " + std::to_string(status);
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& body, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size > RemoteConfig::kMaxDocumentBytes) {
        error = "the document is larger than " + std::to_string(RemoteConfig::kMaxDocumentBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open shows up here. An empty file sets the fail bit on the output stream instead,
    // so it passes with an empty body and ParseDocument refuses it as not JSON.
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    body = text.str();
    return true;
}

FetchResult FetchFrom(const RemoteConfig::Source& source) {
    FetchResult r;
    std::string body;
    const bool read =
        !source.url.empty() ? ReadUrl(source.url, body, r.error) : ReadFile(source.file, body, r.error);
    // The body is parsed only after a full read, since a failed transfer can leave part of a
    // document in it. Parsing happens on the worker too, so a large document costs the main thread
    // nothing.
    if (read) r.ok = RemoteConfig::ParseDocument(body, r.values, r.error);
    return r;
}

// Main thread: the worker's answer arrives.
void Land(FetchResult& result, const RemoteTask& task) {
    ServiceState& s = Service();
    s.time = eng::Clock::Format(eng::Clock::Now());
    if (result.ok) {
        // Only a success replaces the fetched values and moves the cache time. After a failure the
        // earlier values remain, and Activate would still apply them.
        s.fetched = std::move(result.values);
        s.status = RemoteFetchStatus::Success;
        s.error.clear();
        s.lastSuccessEpoch = NowEpoch();
        task.End(RemoteTask::State::Completed);
    } else {
        s.status = RemoteFetchStatus::Failure;
        s.error = result.error;
        task.End(RemoteTask::State::Faulted, result.error);
    }
}

}  // namespace

void RemoteConfig::SetSourceOverride(std::optional<std::string> urlOrFile) {
    SourceOverride() = std::move(urlOrFile);
}

RemoteConfig::Source RemoteConfig::ConfiguredSource() {
    Source source;
    if (const auto& o = SourceOverride()) {
        (IsHttpUrl(*o) ? source.url : source.file) = *o;
        return source;
    }
    std::string error;
    auto settings = eng::Assets::Get<RemoteConfigSettings>("RemoteConfig", &error);
    if (!settings) {
        eng::Log::Error("Remote configuration settings did not load: " + error);
        // The empty source makes Fetch fail with its no-source error, while the dependency check
        // answers Available.
        return source;
    }
    source.url = settings->url;
    if (source.url.empty()) source.file = settings->file;
    return source;
}

void RemoteConfig::CheckAndFixDependencies(std::function<void(RemoteDependencyStatus)> then) {
    const Source source = ConfiguredSource();
    RemoteDependencyStatus status = RemoteDependencyStatus::Available;
    // A URL is judged by its form alone; no request is sent, so Available does not promise that
    // the server answers.
    if (!source.url.empty()) {
        if (!IsHttpUrl(source.url)) status = RemoteDependencyStatus::UnavailableInvalid;
    } else if (!source.file.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(source.file, ec))
            status = RemoteDependencyStatus::UnavailableMissing;
        else if (!std::filesystem::is_regular_file(source.file, ec))
            status = RemoteDependencyStatus::UnavailableInvalid;
    }
    if (status == RemoteDependencyStatus::Available && !source.url.empty()) EnsureHttpClient();
    if (then) eng::MainThread::Post([then = std::move(then), status] { then(status); });
}

RemoteTask RemoteConfig::SetDefaults(const std::vector<std::pair<std::string, std::string>>& defaults) {
    ServiceState& s = Service();
    // The new list replaces the old defaults instead of merging with them. If a key occurs twice
    // in the list, the later pair wins.
    s.defaults.clear();
    for (const auto& [key, value] : defaults)
        s.defaults[key] = value;
    return RemoteTask::Ended(RemoteTask::State::Completed);
}

RemoteTask RemoteConfig::Fetch(double cacheLifetimeSeconds) {
    ServiceState& s = Service();
    // With a success at second 1000 and a lifetime of 60, a call at 1030 completes without a
    // request and leaves the status as it was; a call at 1060 fetches again, because the
    // comparison is strict.
    if (cacheLifetimeSeconds > 0 && s.lastSuccessEpoch >= 0 &&
        static_cast<double>(NowEpoch() - s.lastSuccessEpoch) < cacheLifetimeSeconds)
        return RemoteTask::Ended(RemoteTask::State::Completed);

    const Source source = ConfiguredSource();
    if (source.empty()) {
        s.status = RemoteFetchStatus::Failure;
        s.error = "no remote configuration source";
        s.time = eng::Clock::Format(eng::Clock::Now());
        return RemoteTask::Ended(RemoteTask::State::Faulted, s.error);
    }
    if (!source.url.empty()) EnsureHttpClient();
    s.status = RemoteFetchStatus::Pending;
    RemoteTask task;
    // Taken on the main thread before the worker starts, so it names the world that asked; PostTo
    // uses it to drop an answer that arrives after that world has ended.
    const uint64_t generation = eng::MainThread::Generation();
    try {
        std::thread([source, generation, task] {
            // The shared pointer gives the posted, non-mutable lambda a result that Land may still
            // move the values out of.
            auto result = std::make_shared<FetchResult>(FetchFrom(source));
            eng::MainThread::PostTo(generation, [result, task] { Land(*result, task); });
        }).detach();
    } catch (const std::exception& e) {  // no thread to spare: the fetch fails, play goes on
        FetchResult failed;
        failed.error = std::string("cannot start the fetch: ") + e.what();
        // This is already the main thread, so the failure lands directly and the returned task is
        // faulted from the start.
        Land(failed, task);
    }
    return task;
}

RemoteFetchStatus RemoteConfig::LastFetchStatus() {
    return Service().status;
}

const std::string& RemoteConfig::LastFetchTime() {
    return Service().time;
}

const std::string& RemoteConfig::LastFetchError() {
    return Service().error;
}

RemoteTask RemoteConfig::Activate() {
    ServiceState& s = Service();
    // A copy, not a move, so activating twice is harmless. The whole map is replaced: a key
    // missing from the newer document falls back to its default, not to its earlier active value.
    s.active = s.fetched;
    return RemoteTask::Ended(RemoteTask::State::Completed);
}

std::optional<std::string> RemoteConfig::GetValue(const std::string& key) {
    const ServiceState& s = Service();
    // Presence decides, not content: an active empty string still hides the default.
    if (auto it = s.active.find(key); it != s.active.end()) return it->second;
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
    return std::nullopt;
}

void RemoteConfig::Reset() {
    // Assigning into the same object keeps references from LastFetchTime and LastFetchError valid,
    // though their text becomes empty.
    Service() = ServiceState{};
}

bool RemoteConfig::ParseDocument(const std::string& text, std::map<std::string, std::string>& out,
                                 std::string& error) {
    if (text.size() > kMaxDocumentBytes) {
        error = "the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
        return false;
    }
    // The false argument turns parse exceptions off; bad input yields a discarded value, tested
    // next.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the document is not JSON";
        return false;
    }
    const nlohmann::json* entries = &doc;
    // The contains test must come first, because indexing a const JSON object with a missing key
    // is undefined. If "entries" is not an object, as in {"entries": 5}, the whole document is the
    // table and "entries" is an ordinary key with the value "5".
    if (doc.is_object() && doc.contains("entries") && doc["entries"].is_object()) entries = &doc["entries"];
    if (!entries->is_object()) {
        error = "the document is not a JSON object of keys and values";
        return false;
    }
    // Values are gathered aside and moved to out at the end, so a refused document leaves the
    // caller's map untouched.
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : entries->items()) {
        if (value.is_null()) continue;
        // Strings are taken without their JSON quotes; dump would keep them. The other kinds
        // become compact one-line text, so {"a": [1, 2]} gives "[1,2]", and the replace handler
        // substitutes invalid UTF-8 where dump would otherwise throw.
        values[key] = value.is_string()
                          ? value.get<std::string>()
                          : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    out = std::move(values);
    return true;
}
