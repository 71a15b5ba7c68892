// Sends the analytics outbox to the collector, on a worker thread of its own.
//
// The main thread only hands events over (Enqueue: a short lock and a push onto an in-memory
// queue); the worker writes them to the outbox file (AnalyticsOutbox), so no frame ever waits for
// the disk or the network. The worker wakes for new events, writes them, and once the oldest
// waiting event is `batchDelay` old (or a full batch waits) it POSTs up to `batchSize` events as
// one JSON batch with libcurl:
//
//   {"sender": "pinheist", "platform": "android", "sentAt": <ms>,
//    "events": [{"id": "<32 hex>", "name": "level_started", "time": <ms>,
//                "params": [{"name": "level_name", "value": 1}, …]}, …]}
//
// Events leave the outbox only when the collector answers 2xx. Any other answer, a refused
// connection or a timeout backs off: the first retry after `retryFirst` seconds, doubling up to
// `retryMax`, each delay varied by ±10 % (our Rng) so that many phones do not retry in step. The
// ids let the collector drop a batch it receives twice (an answer lost on the way back).
// No collector URL: events stay in the outbox (and are sent by a later run that has one).
//
// Stop() (also the destructor) ends the worker within a bounded wait: events handed over are
// written to the outbox first; then, if the collector was answering, whatever waits is sent
// within `exitWait` seconds (a transfer still running then is aborted; its events stay). A
// collector that was failing is not waited for: the events stay for the next start.
//
// The worker's log lines are queued and written by the main thread (TakeLogLines).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/AnalyticsOutbox.h"

struct AnalyticsSenderSettings {
    std::string collectorUrl;  // empty: no sending
    std::string platform = "desktop";
    size_t batchSize = 50;
    size_t maxEvents = 10000;     // outbox cap
    double batchDelay = 2.0;      // seconds the oldest event may wait for others to join its batch
    double retryFirst = 1.0;      // seconds before the first retry
    double retryMax = 60.0;       // longest delay between retries
    double connectTimeout = 2.0;  // seconds
    double requestTimeout = 5.0;  // seconds, the whole request
    double exitWait = 3.0;        // seconds Stop() may spend sending what waits

    // True for an http:// or https:// URL with a host (letter case of the scheme ignored).
    static bool IsCollectorUrl(const std::string& url);
};

class AnalyticsSender {
public:
    struct LogLine {
        bool error;
        std::string text;
    };
    struct Stats {
        size_t waiting = 0;  // events handed over and not delivered (memory queue and outbox)
        size_t queued = 0;   // of those, handed over and not yet taken by the worker
        uint64_t delivered = 0;
        uint64_t failedAttempts = 0;
        uint64_t dropped = 0;  // dropped by the outbox cap
        bool inFile = false;
        double retryIn = 0;  // seconds until the next attempt while backing off, else 0
    };

    // `outboxPath` empty: the outbox lives in memory.
    AnalyticsSender(std::string outboxPath, AnalyticsSenderSettings settings);
    ~AnalyticsSender();
    AnalyticsSender(const AnalyticsSender&) = delete;
    AnalyticsSender& operator=(const AnalyticsSender&) = delete;

    // Starts the worker (opens the outbox there). Once only.
    void Start();
    // Hands one event over. Cheap; any thread, but the game calls it from the main thread.
    void Enqueue(AnalyticsOutgoing event);
    // Ends the worker as described above; idempotent.
    void Stop();
    bool Running() const { return started_ && !stopped_; }

    Stats stats() const;
    // Lines the worker logged since the last call, oldest first.
    std::vector<LogLine> TakeLogLines();
    // Wakes the worker to send what waits now, skipping the batch delay and any back-off (tests).
    void SendNow();

    const AnalyticsSenderSettings& settings() const { return settings_; }

    // Seconds before the next attempt after `failures` failed ones in a row (1 or more):
    // retryFirst doubled per failure, at most retryMax, times 1 + 0.1 × jitter (jitter in -1..1).
    static double RetryDelay(const AnalyticsSenderSettings& settings, int failures, float jitter);

private:
    void Run();
    // POSTs one batch within `timeLimitSeconds` (and the request timeout); true on a 2xx answer.
    bool Post(const std::vector<AnalyticsStored>& batch, double timeLimitSeconds);
    void Log(bool error, std::string text);

    const std::string outboxPath_;
    const AnalyticsSenderSettings settings_;
    std::thread worker_;
    std::string lastFailure_;  // worker only: why the last POST failed
    bool started_ = false;
    bool stopped_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AnalyticsOutgoing> inbox_;  // handed over, not yet in the outbox
    bool stopRequested_ = false;
    bool sendNow_ = false;
    std::vector<LogLine> log_;
    Stats stats_;
    std::atomic<bool> abortTransfer_{false};
    std::condition_variable finished_;
    bool workerDone_ = false;
};
