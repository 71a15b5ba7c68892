// Checks the sounds the synthesizer rendered at build time (the folder the game loads them from)
// and that rendering again gives the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/synth/Catalogue.h"

namespace fs = std::filesystem;

namespace {

// Reads the rendered WAV files once per suite into a map by clip name, with a second map telling
// loops from effects, and measures the decoded samples. Reading does not fail by itself: it
// records a problem text, which one test requires to be empty. The last two tests run the
// synthesizer command, once to compare its output byte by byte and once for its exit codes.
const fs::path kSounds = fs::path(PINHEIST_GENERATED_CONTENT) / "sounds";

std::vector<char> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a little-endian number from its highest byte down: 44 AC 00 00 gives 0xAC44, or 44100.
// The cast to uint8_t keeps a byte above 7F from being sign-extended over the other bits. The
// caller makes sure that four bytes are there.
uint32_t U32(const std::vector<char>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
uint16_t U16(const std::vector<char>& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

struct Wav {
    std::string problem;  // empty when the file is a well-formed WAV
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
    // Assumes the mono 44100 Hz that another test checks, whatever `rate` says.
    double seconds() const { return samples.size() / 44100.0; }
};

// Walks the RIFF chunks; reads 16-bit PCM samples as floats in [-1, 1].
Wav ReadWav(const fs::path& p) {
    Wav w;
    const std::vector<char> b = ReadBytes(p);
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE") {
        w.problem = "not a RIFF/WAVE file";
        return w;
    }
    // The size field leaves out the 8 bytes of its own header. A mismatch is noted, but reading
    // goes on.
    if (U32(b, 4) + 8 != b.size()) w.problem = "RIFF size does not match the file size";
    bool fmt = false, data = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const uint32_t size = U32(b, at + 4);
        // Checked before any of the chunk's content is read, so the reads below stay inside the
        // buffer.
        if (at + 8 + size > b.size()) {
            w.problem = "chunk '" + id + "' runs past the end";
            return w;
        }
        if (id == "fmt " && size >= 16) {
            fmt = true;
            w.format = U16(b, at + 8);
            w.channels = U16(b, at + 10);
            w.rate = static_cast<int>(U32(b, at + 12));
            w.bits = U16(b, at + 22);
        } else if (id == "data") {
            data = true;
            // Skips an odd last byte. Dividing by 32768 maps -32768 to exactly -1, and 32767 to
            // just below 1.
            for (size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<int16_t>(U16(b, at + 8 + i)) / 32768.0f);
        }
        // RIFF pads chunks to an even length without counting the pad byte: a size of 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data) w.problem = "missing fmt or data chunk";
    return w;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s)
        p = std::max(p, std::fabs(x));
    return p;
}

double Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s)
        sum += double(x) * x;
    return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

// Every rendered file, read once for all tests.
class SynthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = new std::map<std::string, Wav>;
        for (const auto& list : {std::vector(synth::kCatalogue.begin(), synth::kCatalogue.end()),
                                 std::vector(synth::kExtras.begin(), synth::kExtras.end())})
            for (const auto& e : list) {
                const std::string name(e.file);
                (*files_)[name] = ReadWav(kSounds / (name + ".wav"));
                loops_[name] = e.loop;
            }
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    static std::map<std::string, Wav>* files_;
    static inline std::map<std::string, bool> loops_;
};
std::map<std::string, Wav>* SynthTest::files_ = nullptr;

TEST_F(SynthTest, TheCatalogueListsEveryGameClipOnceWithMusicAtItsPlaces) {
    std::set<std::string_view> names;
    for (size_t i = 0; i < synth::kCatalogue.size(); ++i) {
        const auto& e = synth::kCatalogue[i];
        EXPECT_TRUE(names.insert(e.file).second) << e.file;
        // These four places hold the music; the other clips are effects that play once.
        EXPECT_EQ(e.loop, i == 0 || i == 1 || i == 20 || i == 21) << e.file;
        EXPECT_TRUE(std::all_of(e.file.begin(), e.file.end(), [](char c) {
            return c == '_' || std::islower(c) || std::isdigit(c);
        })) << e.file;
    }
    for (const auto& e : synth::kExtras)
        EXPECT_TRUE(names.insert(e.file).second) << e.file;
    EXPECT_EQ(synth::kCatalogue.size(), 34u);
    EXPECT_EQ(synth::kCatalogue[0].file, "bg_sound_default");
    EXPECT_EQ(synth::kCatalogue[33].file, "city_hello_voice");
}

TEST_F(SynthTest, EveryClipIsAnAudibleUnclippedMonoWav) {
    // The map is keyed by name, so a duplicate between the lists would lower this count.
    ASSERT_EQ(files_->size(), 36u);
    for (const auto& [name, w] : *files_) {
        SCOPED_TRACE(name);
        ASSERT_EQ(w.problem, "");
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        // Leaves headroom below full scale; the RMS limit below catches silent or nearly silent
        // files.
        EXPECT_LE(Peak(w.samples), 0.9f);
        EXPECT_GT(Rms(w.samples), 0.02);
    }
}

TEST_F(SynthTest, EffectsAreShortAndStartAndEndInSilence) {
    for (const auto& [name, w] : *files_) {
        if (loops_[name]) continue;
        SCOPED_TRACE(name);
        ASSERT_FALSE(w.samples.empty());
        EXPECT_GE(w.seconds(), 0.1);
        EXPECT_LE(w.seconds(), 2.0);
        // A sudden first or last sample is heard as a click, so both must lie close to zero.
        EXPECT_LT(std::fabs(w.samples.front()), 0.005f);
        EXPECT_LT(std::fabs(w.samples.back()), 0.005f);
    }
}

TEST_F(SynthTest, MusicLoopsAreLongAndJoinWithoutAStep) {
    for (const auto& [name, w] : *files_) {
        if (!loops_[name]) continue;
        SCOPED_TRACE(name);
        ASSERT_GT(w.seconds(), 4.0);
        EXPECT_LT(w.seconds(), 30.0);
        // Across the seam the wave moves no more than it does between ordinary neighbours.
        const float seam = std::fabs(w.samples.front() - w.samples.back());
        std::vector<float> steps;
        for (size_t i = 1; i < w.samples.size(); ++i)
            steps.push_back(std::fabs(w.samples[i] - w.samples[i - 1]));
        // Puts the median step in the middle without a full sort; a few steep steps hardly move
        // it, as they would an average.
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        // The seam may be four times the median step. With a median of 0.001 that gives 0.004, so
        // the floor of 0.01 applies and a quiet loop is not failed for a tiny step.
        EXPECT_LE(seam, std::max(steps[steps.size() / 2] * 4.0f, 0.01f));
        EXPECT_LT(std::fabs(w.samples.front()), 0.02f);
    }
}

TEST_F(SynthTest, NoTwoEffectsSoundAlike) {
    // Normalised correlation of the overlapping part: near 1 for copies or re-levelled copies.
    std::vector<std::pair<std::string, const Wav*>> effects;
    for (const auto& [name, w] : *files_)
        if (!loops_[name]) effects.emplace_back(name, &w);
    for (size_t i = 0; i < effects.size(); ++i)
        for (size_t j = i + 1; j < effects.size(); ++j) {
            const auto& a = effects[i].second->samples;
            const auto& b = effects[j].second->samples;
            const size_t n = std::min(a.size(), b.size());
            double ab = 0, aa = 0, bb = 0;
            for (size_t k = 0; k < n; ++k) {
                ab += double(a[k]) * b[k];
                aa += double(a[k]) * a[k];
                bb += double(b[k]) * b[k];
            }
            // Volume cancels out: if b is a at half level, ab is 0.5 aa and the root of aa * bb is
            // 0.5 aa too, giving 1. The absolute value catches inverted copies, and the small term
            // avoids dividing by zero on silence.
            EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb + 1e-12), 0.8)
                << effects[i].first << " and " << effects[j].first;
        }
}

TEST_F(SynthTest, RenderingAgainGivesTheSameBytes) {
    const fs::path out = fs::temp_directory_path() / ("pinheist-synth-" + std::to_string(getpid()));
    // Removes what an earlier run with the same process id may have left, which would spoil the
    // count below.
    fs::remove_all(out);
    const std::string cmd = std::string("\"") + PINHEIST_SYNTH + "\" \"" + out.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& [name, w] : *files_) {
        EXPECT_TRUE(ReadBytes(out / (name + ".wav")) == ReadBytes(kSounds / (name + ".wav"))) << name;
    }
    size_t count = 0;
    for (const auto& f : fs::directory_iterator(out))
        count += f.path().extension() == ".wav";
    EXPECT_EQ(count, files_->size());  // nothing else, and no temporary files left behind
    fs::remove_all(out);
}

// Wrong arguments must give 2 and a folder that cannot be created 1, so a calling build can tell
// them apart. /proc takes no new folders, even from root.
TEST(SynthCommandTest, BadArgumentsAndUnwritableFoldersFail) {
    struct Case {
        std::string args;
        int exitCode;
    } cases[] = {{"", 2}, {"--loud /tmp/x", 2}, {"a b", 2}, {"/proc/pinheist-synth-cannot-write-here", 1}};
    for (const Case& c : cases) {
        const std::string cmd = std::string("\"") + PINHEIST_SYNTH + "\" " + c.args + " > /dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        // system() returns a wait status, and the exit code can be read from it only after a
        // normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args;
    }
}

}  // namespace
