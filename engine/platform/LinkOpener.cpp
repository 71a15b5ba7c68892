/*
 * Checks a web link and then either starts xdg-open with it or, in headless mode, records it. Open
 * runs the acceptance rule before anything else, so both paths see only links that passed it. The
 * headless flag and the recorded list are shared by the whole process and have no lock.
 */
#include "engine/platform/LinkOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace eng {
namespace {

// When the list is full the oldest link is dropped, so it stays bounded if nobody drains it.
constexpr size_t kMaxRecorded = 1000;

bool g_headless = false;

std::vector<std::string>& Opened() {
    static std::vector<std::string> o;
    return o;
}

// Refused links can hold anything; keep the log line on one line.
std::string Printable(const std::string& text) {
    std::string out;
    // Bytes are read as unsigned, so those from 0x80 up, as in UTF-8 text, pass unchanged; a line
    // feed becomes \x0a.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithIgnoreCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Hands the link to xdg-open. The child is waited for on a detached thread so that it never lingers
// as a zombie; that thread only waits (the log is not thread-safe).
bool Spawn(const std::string& url, std::string& error) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        error = "cannot prepare the process attributes";
        return false;
    }
    // The child starts with no blocked signals and default handling of the ones games often change.
    sigset_t none, defaults;
    // A blocked-signal mask and ignored signals survive exec, so without these settings the child
    // would inherit the game's.
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    // argv takes writable char pointers, hence the local copies of the constant strings.
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so the message is built from rc and not
        // from errno.
        error = std::string("cannot start xdg-open: ") + std::strerror(rc);
        return false;
    }
    try {
        // The pid is captured by value because Spawn returns while the thread may still be
        // waiting. The loop repeats a wait that a signal interrupted.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        // No thread to spare: wait here instead. xdg-open returns once it has handed the link on.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return true;
}

}  // namespace

bool LinkOpener::IsAcceptable(const std::string& url, std::string* reason) {
    // Stores the reason when the caller asked for one and returns false, so each check can refuse
    // in one statement.
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (url.empty()) return refuse("empty link");
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return refuse("space or control character in link");
    }
    size_t schemeLength = 0;
    if (StartsWithIgnoreCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithIgnoreCase(url, "https://"))
        schemeLength = 8;
    else
        return refuse("only http and https links are opened");
    if (url.size() == schemeLength || url[schemeLength] == '/' || url[schemeLength] == '?' ||
        url[schemeLength] == '#')
        return refuse("link has no host");
    return true;
}

bool LinkOpener::Open(const std::string& url) {
    std::string reason;
    if (!IsAcceptable(url, &reason)) {
        // A refused link may contain control characters and goes through Printable; an accepted
        // one has none and is logged as it is.
        Log::Error("Open link refused (" + reason + "): " + Printable(url));
        return false;
    }
    Log::Info("Open link: " + url);
    if (g_headless) {
        auto& o = Opened();
        if (o.size() >= kMaxRecorded) o.erase(o.begin());
        o.push_back(url);
        return true;
    }
    std::string error;
    if (!Spawn(url, error)) {
        Log::Error("Open link failed (" + error + "): " + url);
        return false;
    }
    return true;
}

void LinkOpener::SetHeadless(bool headless) {
    g_headless = headless;
}
bool LinkOpener::IsHeadless() {
    return g_headless;
}

std::vector<std::string> LinkOpener::DrainOpened() {
    std::vector<std::string> out;
    // Swapping with an empty list hands over the links and clears the record in one step.
    out.swap(Opened());
    return out;
}

}  // namespace eng
