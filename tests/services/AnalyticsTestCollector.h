// A tiny HTTP collector on 127.0.0.1 for the analytics tests: a thread with a plain socket accept
// loop that reads each POST, keeps its JSON body and answers with the status the test chose
// (0: close the connection without answering, as if the answer was lost on the way back).
// Only loopback, bounded: it stops with Stop() or its destructor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TestCollector {
public:
    using Clock = std::chrono::steady_clock;
    struct Request {
        Clock::time_point at;
        int status;  // what it was answered
        nlohmann::json body;
    };

    ~TestCollector() { Stop(); }

    // Listens on `port` (0: any free one). False when the port cannot be had.
    bool Start(int port = 0) {
        Stop();
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) return false;
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t len = sizeof addr;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(listen_);
            listen_ = -1;
            return false;
        }
        port_ = ntohs(addr.sin_port);
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
        return true;
    }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) ::close(listen_);
        listen_ = -1;
    }

    // A port on which nothing listens (a collector that is down); Start(port) brings it up.
    static int FreePort() {
        TestCollector c;
        if (!c.Start()) return 0;
        const int p = c.port();
        c.Stop();
        return p;
    }

    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

    // The status for the request with this index (0-based, over the collector's life).
    void SetAnswers(std::function<int(int index)> answers) {
        std::lock_guard lock(mutex_);
        answers_ = std::move(answers);
    }

    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // Every event of the batches it took (answered 2xx, or taken with the answer lost), in
    // arrival order, a repeated id dropped (what a real collector keeps). `repeats` counts the drops.
    std::vector<nlohmann::json> Kept(int* repeats = nullptr) const {
        std::vector<nlohmann::json> out;
        std::set<std::string> seen;
        int dropped = 0;
        for (const Request& r : Requests()) {
            const bool taken = r.status == 0 || (r.status >= 200 && r.status < 300);
            if (!taken || !r.body.contains("events")) continue;
            for (const auto& e : r.body["events"]) {
                if (seen.insert(e.value("id", "")).second)
                    out.push_back(e);
                else
                    ++dropped;
            }
        }
        if (repeats) *repeats = dropped;
        return out;
    }

    // Waits (bounded) until `n` events are kept.
    bool WaitForKept(size_t n, double seconds) const {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(seconds));
        while (Clock::now() < until) {
            if (Kept().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Kept().size() >= n;
    }

private:
    void Loop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }

    // One request per connection; reads headers, then Content-Length bytes, within 3 s.
    void Serve(int fd) {
        std::string data;
        const auto until = Clock::now() + std::chrono::seconds(3);
        size_t headerEnd = std::string::npos, length = 0;
        while (Clock::now() < until && !stop_) {
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::string head = data.substr(0, headerEnd);
                for (char& c : head)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const size_t at = head.find("content-length:");
                if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
            }
        }
        if (headerEnd == std::string::npos) return;
        Request r{Clock::now(), 200, nlohmann::json::parse(data.substr(headerEnd + 4), nullptr, false)};
        {
            std::lock_guard lock(mutex_);
            if (answers_) r.status = answers_(static_cast<int>(requests_.size()));
            requests_.push_back(r);
        }
        if (r.status == 0) return;  // the answer is lost
        const std::string reply =
            "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::function<int(int)> answers_;
    std::vector<Request> requests_;
};

}  // namespace testsupport
