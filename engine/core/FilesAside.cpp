/*
 * Finds an unused timestamped name beside a file and renames the file to it, with its side files
 * following the main one under the same new stem.
 */
#include "engine/core/FilesAside.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string FreeAsideName(const std::string& path, std::string& error) {
    const std::string base = path + ".damaged-" + Timestamp();
    std::string aside = base;
    std::error_code ec;
    // Tries the plain name first, then base-1, base-2 and so on. Once base-9999 is taken too, n
    // reaches 10000 and the search gives up with an error.
    for (int n = 1;
         fs::exists(aside, ec) || fs::exists(aside + "-journal", ec) || fs::exists(aside + "-wal", ec); ++n) {
        if (n > 9999) {
            error = "no free name for " + base;
            return {};
        }
        aside = base + "-" + std::to_string(n);
    }
    return aside;
}

std::string MoveFileAside(const std::string& path, std::string& error) {
    const std::string aside = FreeAsideName(path, error);
    if (aside.empty()) return {};
    std::error_code ec;
    // The main file moves first: if this rename fails, no side file has been touched and the
    // caller gets the system's message.
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A journal must not be replayed into the fresh file: it goes with the damaged one.
    for (const char* side : {"-journal", "-wal"}) {
        if (fs::exists(path + side, ec)) {
            fs::rename(path + side, aside + side, ec);
            if (ec) fs::remove(path + side, ec);
        }
    }
    fs::remove(path + "-shm", ec);
    return aside;
}

}  // namespace eng
