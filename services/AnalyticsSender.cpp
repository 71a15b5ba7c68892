#include "services/AnalyticsSender.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "engine/platform/Rng.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kGather = std::chrono::milliseconds(5);

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

SteadyClock::duration Seconds(double s) {
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(0.0, s)));
}

long Millis(double seconds) {
    return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 3600.0 * 1000.0));
}

void InitCurlOnce() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// The answer's body is not used; it is read (and dropped) so the connection can be kept.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

int AbortCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

nlohmann::json BatchJson(const std::vector<AnalyticsStored>& batch, const std::string& platform) {
    nlohmann::json events = nlohmann::json::array();
    for (const AnalyticsStored& e : batch)
        events.push_back({{"id", e.id}, {"name", e.name}, {"time", e.timeMs}, {"params", e.params}});
    return {
        {"sender", "pinheist"}, {"platform", platform}, {"sentAt", NowMs()}, {"events", std::move(events)}};
}

}  // namespace

bool AnalyticsSenderSettings::IsCollectorUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, std::min<size_t>(url.size(), 8)))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (url.size() <= hostStart) return false;
    const char first = url[hostStart];
    if (first == '/' || first == '?' || first == '#' || first == ':') return false;
    // No spaces or control characters anywhere: curl would refuse or, worse, send them.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

double AnalyticsSender::RetryDelay(const AnalyticsSenderSettings& settings, int failures, float jitter) {
    // 1 s, 2 s, 4 s … up to the limit, each varied by ±10 %.
    const double base =
        std::min(settings.retryMax, settings.retryFirst * std::pow(2.0, std::clamp(failures - 1, 0, 30)));
    return base * (1.0 + 0.1 * std::clamp(jitter, -1.0f, 1.0f));
}

AnalyticsSender::AnalyticsSender(std::string outboxPath, AnalyticsSenderSettings settings)
    : outboxPath_(std::move(outboxPath)), settings_(std::move(settings)) {}

AnalyticsSender::~AnalyticsSender() {
    Stop();
}

void AnalyticsSender::Start() {
    if (started_) return;
    started_ = true;
    InitCurlOnce();  // not thread-safe itself: done here, before the worker exists
    worker_ = std::thread([this] { Run(); });
}

void AnalyticsSender::Enqueue(AnalyticsOutgoing event) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (stopRequested_) return;
        if (inbox_.size() >= settings_.maxEvents) {
            // The worker is far behind (a disk that hangs): the oldest go, as in a full outbox.
            inbox_.pop_front();
            ++stats_.dropped;
        }
        wake = inbox_.empty();  // one wake-up per batch of hand-overs is enough
        inbox_.push_back(std::move(event));
    }
    if (wake) wake_.notify_one();
}

void AnalyticsSender::SendNow() {
    {
        std::lock_guard lock(mutex_);
        sendNow_ = true;
    }
    wake_.notify_one();
}

void AnalyticsSender::Stop() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    {
        std::unique_lock lock(mutex_);
        stopRequested_ = true;
        wake_.notify_one();
        // The worker writes what was handed over, then sends for at most exitWait seconds; a
        // transfer still running a second after that is aborted, so the join below is bounded.
        if (!finished_.wait_for(lock, Seconds(settings_.exitWait + 1.0), [this] { return workerDone_; }))
            abortTransfer_ = true;
    }
    worker_.join();
}

void AnalyticsSender::Log(bool error, std::string text) {
    std::lock_guard lock(mutex_);
    if (log_.size() >= 1000) log_.erase(log_.begin());
    log_.push_back({error, std::move(text)});
}

std::vector<AnalyticsSender::LogLine> AnalyticsSender::TakeLogLines() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> out;
    out.swap(log_);
    return out;
}

AnalyticsSender::Stats AnalyticsSender::stats() const {
    std::lock_guard lock(mutex_);
    Stats s = stats_;
    s.queued = inbox_.size();
    s.waiting += inbox_.size();
    return s;
}

bool AnalyticsSender::Post(const std::vector<AnalyticsStored>& batch, double timeLimitSeconds) {
    const std::string body =
        BatchJson(batch, settings_.platform).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    CURL* curl = curl_easy_init();
    if (!curl) {
        Log(true, "Analytics: cannot start an HTTP request (libcurl)");
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    char curlError[CURL_ERROR_SIZE] = {};
    const double total = std::min(settings_.requestTimeout, timeLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, settings_.collectorUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker thread: no alarms for name lookups
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Millis(std::min(settings_.connectTimeout, total)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Millis(total));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "pinheist-analytics");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abortTransfer_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK && status >= 200 && status < 300) return true;
    lastFailure_ = rc != CURLE_OK ? std::string(curlError[0] ? curlError : curl_easy_strerror(rc))
                                  : "HTTP " + std::to_string(status);
    return false;
}

void AnalyticsSender::Run() {
    AnalyticsOutbox outbox(settings_.maxEvents,
                           [this](bool error, const std::string& line) { Log(error, line); });
    outbox.Open(outboxPath_);
    eng::Rng rng(static_cast<uint32_t>(SteadyClock::now().time_since_epoch().count()));
    const bool canSend = !settings_.collectorUrl.empty();
    const auto batchDelay = Seconds(settings_.batchDelay);

    // Events left by an earlier run are a backlog: they go at once.
    SteadyClock::time_point oldestSince = SteadyClock::now() - batchDelay;
    SteadyClock::time_point retryAt{};
    int failures = 0;  // failed attempts in a row
    bool forced = false;

    auto publish = [&] {
        std::lock_guard lock(mutex_);
        stats_.waiting = outbox.Count();
        stats_.inFile = outbox.InFile();
        stats_.dropped = std::max(stats_.dropped, outbox.Dropped());
        const auto now = SteadyClock::now();
        stats_.retryIn =
            failures > 0 && retryAt > now ? std::chrono::duration<double>(retryAt - now).count() : 0;
    };
    // When the next send is due; max() while nothing is to be sent.
    auto dueAt = [&]() -> SteadyClock::time_point {
        if (!canSend || outbox.Count() == 0) return SteadyClock::time_point::max();
        if (forced) return SteadyClock::now();
        SteadyClock::time_point at =
            outbox.Count() >= settings_.batchSize ? oldestSince : oldestSince + batchDelay;
        return std::max(at, retryAt);
    };
    auto sendOne = [&](double timeLimit) {
        const std::vector<AnalyticsStored> batch = outbox.Take(settings_.batchSize);
        if (batch.empty()) {
            // The outbox could not be read just now (its error line says why): try again later.
            retryAt = SteadyClock::now() + Seconds(settings_.retryFirst);
            return false;
        }
        if (Post(batch, timeLimit)) {
            std::vector<std::string> ids;
            ids.reserve(batch.size());
            for (const AnalyticsStored& e : batch)
                ids.push_back(e.id);
            outbox.Remove(ids);
            if (failures > 0)
                Log(false, fmt::format("Analytics: {} takes events again after {} failed attempt{}",
                                       settings_.collectorUrl, failures, failures == 1 ? "" : "s"));
            failures = 0;
            retryAt = {};
            oldestSince = SteadyClock::now() - batchDelay;  // what is left is a backlog
            std::lock_guard lock(mutex_);
            stats_.delivered += batch.size();
            return true;
        }
        ++failures;
        const double delay = RetryDelay(settings_, failures, rng.Range(-1.0f, 1.0f));
        retryAt = SteadyClock::now() + Seconds(delay);
        if (failures == 1)
            Log(true,
                fmt::format("Analytics: sending to {} failed ({}); events stay in the outbox, retrying in "
                            "{:.1f} s and backing off",
                            settings_.collectorUrl, lastFailure_, delay));
        std::lock_guard lock(mutex_);
        ++stats_.failedAttempts;
        return false;
    };

    publish();
    for (;;) {
        std::deque<AnalyticsOutgoing> incoming;
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] { return stopRequested_ || !inbox_.empty() || sendNow_; };
            const auto due = dueAt();
            if (due == SteadyClock::time_point::max())
                wake_.wait(lock, ready);
            else
                wake_.wait_until(lock, due, ready);
            // Events come in bursts (a level's end brings several): a moment's pause lets the
            // burst gather, so it is written in one transaction and the game's thread does not
            // meet the worker on the lock while it hands the rest over.
            if (!inbox_.empty() && !stopRequested_)
                wake_.wait_for(lock, kGather, [this] { return stopRequested_; });
            incoming.swap(inbox_);
            // Taken but not in the outbox yet: still waiting, until publish() counts the file.
            stats_.waiting += incoming.size();
            stopping = stopRequested_;
            if (sendNow_) forced = true;
            sendNow_ = false;
        }
        if (!incoming.empty()) {
            if (outbox.Count() == 0) oldestSince = SteadyClock::now();
            outbox.Insert(
                {std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end())});
        }
        publish();
        if (stopping) break;
        while (dueAt() <= SteadyClock::now()) {
            forced = false;
            if (!sendOne(settings_.requestTimeout)) break;
            publish();
            std::lock_guard lock(mutex_);
            if (stopRequested_ || !inbox_.empty()) break;  // write new events first, or stop
        }
        forced = false;
        publish();
    }

    // Stopping: what waits is sent while the collector answers and time is left.
    if (canSend && failures == 0) {
        const auto deadline = SteadyClock::now() + Seconds(settings_.exitWait);
        while (outbox.Count() > 0) {
            const double left = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
            if (left <= 0.05 || !sendOne(left)) break;
        }
    }
    publish();
    outbox.Close();
    {
        std::lock_guard lock(mutex_);
        workerDone_ = true;
    }
    finished_.notify_all();
}
