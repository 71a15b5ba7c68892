// Every authored level is played headless by its scripts in each of the three art sets: the
// winning script must win with the level's target, also with every wait two frames longer or
// shorter (a solution must not hang on a single frame), and every losing script must lose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

// Turns a directory of script files into parameterised tests, one for each pairing of a numbered
// .win file with an art set. A test reads the level's winning and losing scripts, puts preferences
// and menu clicks in front, runs the text headless and judges the last state dump. The case list
// is built while tests are being registered, before any of them runs. A separate catalogue test
// reads the level order files and checks that the templates and scripts they call for exist.
struct ArtSet {
    const char* name;
    const char* prefix;
    int simpleTheme;
    int simpleThemeType3;
};

// "Level_" also begins the other two prefixes, so template names are compared whole: level 7 must
// give Level_7(Clone) here, not Level_OP2_7(Clone).
const ArtSet kArtSets[] = {
    {"OP2", "Level_OP2_", 1, 0},
    {"Classic", "Level_", 0, 0},
    {"OP3", "Level_OP3_", 1, 1},
};

struct LevelCase {
    ArtSet set;
    int number;
};

// Test names and failure messages name the case, not its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.set.prefix << c.number;
}

struct Script {
    std::string file;
    std::string expectType;     // "WIN" or "LOSE"
    std::string expectWinType;  // for wins
    std::vector<std::string> lines;
};

std::vector<int> LevelsWithScripts() {
    std::vector<int> out;
    const fs::path dir = PINHEIST_LEVEL_SCRIPTS;
    // A missing directory gives an empty list; the iterator would throw, and this runs during test
    // registration.
    if (!fs::is_directory(dir)) return out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".win") {
            // A .win file whose name does not start with a number makes stoi throw and is left
            // out.
            try {
                out.push_back(std::stoi(entry.path().stem().string()));
            } catch (const std::exception&) {
            }
        }
    // Directory order is unspecified; sorting keeps the test order the same between runs.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<LevelCase> AllCases() {
    std::vector<LevelCase> out;
    for (int n : LevelsWithScripts())
        for (const ArtSet& set : kArtSets)
            out.push_back({set, n});
    return out;
}

// Reads a script; its first line states the expected end ("# expect WIN Car", "# expect LOSE").
Script ReadScript(const fs::path& path) {
    // A missing or empty file leaves expectType empty, which the caller's check for WIN or LOSE
    // then reports.
    Script s;
    s.file = path.filename().string();
    std::ifstream in(path);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            std::istringstream header(line);
            std::string hash, word;
            // "# expect WIN Car" splits into "#", "expect", "WIN" and "Car"; a LOSE header has no
            // fourth word, so expectWinType stays empty.
            header >> hash >> word >> s.expectType >> s.expectWinType;
            first = false;
            continue;
        }
        s.lines.push_back(line);
    }
    return s;
}

// The script with every wait and frame count moved by `frames` frames.
std::string Shifted(const Script& s, int frames) {
    std::ostringstream out;
    for (const std::string& line : s.lines) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (frames != 0 && command == "wait") {
            double seconds = 0;
            words >> seconds;
            // "wait 1.5" moved by 2 frames becomes about 1.533 and by -2 about 1.467; short waits
            // stop at 0 instead of going negative.
            out << "wait " << std::max(0.0, seconds + frames / 60.0) << "\n";
        } else if (frames != 0 && command == "frames") {
            int n = 0;
            words >> n;
            out << "frames " << std::max(0, n + frames) << "\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

class LevelScripts : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        // Process id, art set and level number keep tests running side by side out of each other's
        // directory; the runs within one test share it.
        dir_ = fs::temp_directory_path() / ("pinheist-level-" + std::to_string(getpid()) + "-" +
                                            GetParam().set.name + "-" + std::to_string(GetParam().number));
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Play(const Script& s, int shift) {
        const LevelCase& c = GetParam();
        std::ostringstream script;
        // The preferences and menu steps are written here, outside Shifted, so only the level's
        // own script moves. The closing dump makes the last entry of r.dumps the state after the
        // script.
        script << "pref CULEVL " << c.number << "\n"
               << "pref USING_SIMPLE_THEME " << c.set.simpleTheme << "\n"
               << "pref USING_SIMPLE_THEME_TYPE_3 " << c.set.simpleThemeType3 << "\n"
               << "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.5\n"
               << Shifted(s, shift) << "dump\n";
        const auto r = testsupport::RunHeadless(dir_, script.str());
        const std::string what = s.file + " shifted by " + std::to_string(shift) + " frames";
        // A failed ASSERT leaves only Play, so the calling test still goes on with its next
        // script.
        ASSERT_EQ(r.exitCode, 0) << what << "\n" << r.errors;
        ASSERT_FALSE(r.dumps.empty()) << what;
        const nlohmann::json& d = r.dumps.back();
        EXPECT_EQ(d["level"]["template"], c.set.prefix + std::to_string(c.number) + "(Clone)") << what;
        EXPECT_EQ(d["state"], "STOP") << what;
        // Checked before the fields of endGame are read, since a level still running has no such
        // object.
        ASSERT_TRUE(d["endGame"].is_object()) << what << ": the level did not end";
        EXPECT_EQ(d["endGame"]["type"], s.expectType) << what;
        if (s.expectType == "WIN") {
            EXPECT_EQ(d["endGame"]["winType"], s.expectWinType) << what;
        }
        for (const auto& l : d["log"])
            EXPECT_NE(l["level"], "error") << what << ": " << l["text"];
    }

    fs::path dir_;
};

TEST_P(LevelScripts, WinAndLoseAsScripted) {
    const fs::path dir = PINHEIST_LEVEL_SCRIPTS;
    const std::string n = std::to_string(GetParam().number);
    const Script win = ReadScript(dir / (n + ".win"));
    ASSERT_EQ(win.expectType, "WIN") << win.file;
    // Two frames are a thirtieth of a second either way; the unshifted run comes first.
    for (int shift : {0, 2, -2})
        Play(win, shift);
    int loses = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 is a prefix test: for level 1 it takes "1.lose" and "1.lose2" but
        // not "11.lose".
        if (name.rfind(n + ".lose", 0) != 0) continue;
        const Script lose = ReadScript(entry.path());
        ASSERT_EQ(lose.expectType, "LOSE") << lose.file;
        Play(lose, 0);
        ++loses;
    }
    EXPECT_GE(loses, 1) << "level " << n << " has no losing script";
}

// The generated name, such as OP2_7, has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScripts, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.set.name) + "_" +
                                    std::to_string(info.param.number);
                         });
// Without scripts the case list is empty, which GoogleTest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelScripts);

// Every level a player meets before the loop exists in the three art sets and has its scripts.
TEST(LevelCatalogue, EveryLevelBeforeTheLoopShipsInEachArtSetWithScripts) {
    const fs::path content = PINHEIST_SOURCE_CONTENT, scripts = PINHEIST_LEVEL_SCRIPTS;
    for (const char* config : {"LevelLoopingConfig", "LevelLoopingConfigOP2", "LevelLoopingConfigOP3"}) {
        std::ifstream in(content / "config" / (std::string(config) + ".json"));
        // With exceptions off, a missing or broken file gives a discarded value, which the
        // is_object check catches.
        const nlohmann::json order = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(order.is_object()) << config;
        // A missing key reads as 0, which fails the minimum of 30 and leaves the loop below with
        // nothing to do.
        const int last = order.value("levelIdBeforeLoop", 0);
        EXPECT_GE(last, 30) << config;
        for (int n = 1; n <= last; ++n) {
            for (const ArtSet& set : kArtSets)
                EXPECT_TRUE(fs::exists(content / "templates" / (set.prefix + std::to_string(n) + ".json")))
                    << set.prefix << n;
            EXPECT_TRUE(fs::exists(scripts / (std::to_string(n) + ".win"))) << "level " << n;
            // The plain name is required here, while the level test accepts any name that begins
            // with it.
            EXPECT_TRUE(fs::exists(scripts / (std::to_string(n) + ".lose"))) << "level " << n;
        }
    }
}

}  // namespace
