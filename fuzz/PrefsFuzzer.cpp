// The preference store opened on arbitrary file bytes: a damaged, foreign or hostile file is moved
// or copied aside and recovered from; it must never crash or trip a sanitizer, and the store must
// keep working on the result (writes, a flush and a reopen).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        eng::Log::SetConsoleEcho(false);
        return fs::temp_directory_path() / ("pinheist-fuzz-prefs-" + std::to_string(getpid()));
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    std::ofstream(dir / "prefs.sqlite3", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    eng::Log::ClearCapture();
    eng::Prefs::Open(dir.string());
    for (const auto& [key, value] : eng::Prefs::All())
        eng::Prefs::SetInt(key, value == INT32_MAX ? value : value + 1);
    eng::Prefs::SetInt("TTCS", 5);
    eng::Prefs::Flush();
    eng::Prefs::Close();
    eng::Prefs::Open(dir.string());
    if (eng::Prefs::IsOpen() && eng::Prefs::GetInt("TTCS", -1) != 5 && !eng::Prefs::SaveFailing())
        __builtin_trap();  // a flush that reported success lost the value
    eng::Prefs::Close();
    eng::Prefs::DeleteAll();
    return 0;
}
