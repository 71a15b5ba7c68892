// pinheist_synth: renders every game sound into a folder as 44.1 kHz 16-bit mono WAV files.
//
//   pinheist_synth [--verbose] OUTDIR
//
// The output is the same, byte for byte, on every run. Each file is written under a temporary
// name and then renamed, so an interrupted run never leaves a half-written clip behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth/Catalogue.h"
#include "tools/synth/Sounds.h"
#include "tools/synth/Synth.h"

namespace fs = std::filesystem;

namespace {

// Exit status 2 marks a bad command line; main returns 1 when the folder cannot be made or a sound
// fails.
int Usage() {
    std::fprintf(stderr, "usage: pinheist_synth [--verbose] OUTDIR\n");
    return 2;
}

// Every failure handled here is printed to stderr and returned as false, so main's loop carries on
// with the remaining sounds.
bool RenderOne(const fs::path& dir, std::string_view file, bool verbose) {
    // An owned copy, because a string_view need not end in a null character and the %s formats
    // below require one.
    const std::string name(file);
    synth::Buffer b;
    try {
        b = synth::RenderSound(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pinheist_synth: %s: %s\n", name.c_str(), e.what());
        return false;
    }
    // Both paths lie in the same folder, so the rename does not have to cross file systems; it
    // replaces a clip left by an earlier run.
    const fs::path target = dir / (name + ".wav");
    const fs::path temp = dir / (name + ".wav.tmp");
    std::string error;
    if (!synth::WriteWav(temp, b, &error)) {
        std::fprintf(stderr, "pinheist_synth: %s\n", error.c_str());
        return false;
    }
    // The rename sits outside the try block, so it uses the overload that reports through an error
    // code instead of throwing.
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "pinheist_synth: cannot rename %s to %s: %s\n", temp.string().c_str(),
                     target.string().c_str(), ec.message().c_str());
        return false;
    }
    if (verbose) {
        const synth::Stats s = synth::Measure(b);
        std::printf("%-24s %6.2f s  peak %.3f  rms %.3f\n", name.c_str(), s.seconds, s.peak, s.rms);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool verbose = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options may come before or after the folder. A second folder or an unknown option, a
        // lone "-" included, ends in the usage message.
        if (arg == "--verbose" || arg == "-v")
            verbose = true;
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (out.empty())
            out = argv[i];
        else
            return Usage();
    }
    if (out.empty()) return Usage();

    std::error_code ec;
    // The return value is not tested because it is also false when the folder already exists.
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        std::fprintf(stderr, "pinheist_synth: cannot create folder %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::vector<std::string_view> files;
    for (const auto& e : synth::kCatalogue)
        files.push_back(e.file);
    for (const auto& e : synth::kExtras)
        files.push_back(e.file);

    // Failures are counted rather than ending the loop, so one run reports every sound that fails.
    int failed = 0;
    for (std::string_view f : files)
        if (!RenderOne(out, f, verbose)) ++failed;
    if (failed) {
        std::fprintf(stderr, "pinheist_synth: %d of %zu sounds failed\n", failed, files.size());
        return 1;
    }
    std::printf("pinheist_synth: %zu sounds in %s\n", files.size(), out.c_str());
    return 0;
}
