/*
 * Checks links, random numbers, the clock, vibration and device kind through static calls whose
 * state lasts for the whole process. Because of that, a test first drains recorded requests,
 * clears captured log lines or reseeds the generator, and the fixtures put changed settings back
 * afterwards. Most checks are tables: a loop feeds each row to the call and compares the result,
 * the recorded requests and the log. Refused input has to leave the output or the current state as
 * it was. The one test that launches a program puts a fake one on PATH and reads back what it
 * received.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Random.h"
#include "engine/platform/Vibrator.h"

namespace fs = std::filesystem;
using eng::Clock;
using DateTime = eng::Clock::DateTime;

namespace {

// Builds a DateTime with the weekday worked out from the date, so callers never pass one that
// disagrees. The fields are not checked: At(2023, 13, 1) or a second of -1 passes through
// unchanged, which the carry-over checks rely on.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.dayOfWeek = Clock::DayOfWeek(y, mo, d);
    return t;
}

// ---- links ----------------------------------------------------------------------------------

class LinkOpenerTest : public ::testing::Test {
protected:
    // Headless mode is set first so that no test launches a program by default. Draining drops
    // links recorded by earlier tests, which would otherwise show up in the first comparison.
    void SetUp() override {
        eng::LinkOpener::SetHeadless(true);
        eng::LinkOpener::DrainOpened();
        eng::Log::ClearCapture();
    }
    // The windowed test turns headless mode off, and the setting outlives the test object.
    void TearDown() override { eng::LinkOpener::SetHeadless(true); }
};

TEST_F(LinkOpenerTest, OnlyWebLinksWithoutSpacesOrControlCharactersOpen) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The row with an embedded NUL gives its length, 14: twelve characters up to the slash, the
    // NUL and the x. Built from a plain literal the string would end at the NUL, leaving a valid
    // link that opens. The mixed-case rows show that the scheme is matched without regard to case,
    // while "httpsx" and a leading "-" show that it must match whole and from the first character.
    const std::vector<Case> cases = {
        {"http://example.com", true},  {"https://example.com/path?q=1&r=two#frag", true},
        {"HTTPS://A.B", true},         {"hTtP://a.b:8080/", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"https://x y", false},        {"", false},
        {" https://a.b", false},       {"https://a.b/\n", false},
        {"https://a.b/\x7f", false},   {std::string("https://a.b/\0x", 14), false},
        {"ftp://a.b", false},          {"http:/a.b", false},
        {"httpsx://a.b", false},       {"https://", false},
        {"https:///path", false},      {"-https://a.b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each row, so that the last captured line checked below can only come from
        // this call.
        eng::Log::ClearCapture();
        EXPECT_EQ(eng::LinkOpener::Open(c.url), c.opens);
        auto opened = eng::LinkOpener::DrainOpened();
        if (c.opens) {
            // Exactly one entry, spelled as it was given: the upper-case scheme is not normalised.
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_TRUE(eng::Log::Contains("Open link: " + c.url));
        } else {
            EXPECT_TRUE(opened.empty());
            // An assertion rather than an expectation, because back() on an empty list is
            // undefined.
            ASSERT_FALSE(eng::Log::Captured().empty());
            EXPECT_EQ(eng::Log::Captured().back().level, eng::LogLevel::Error);
        }
    }
}

// Stands a fake xdg-open first on PATH that writes its first argument to a file.
class FakeOpener {
public:
    // The process id in the folder name keeps test processes running at the same time apart, and
    // remove_all clears what an earlier process with the same id left behind.
    FakeOpener() {
        dir_ = fs::temp_directory_path() / ("pinheist-opener-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        const fs::path script = dir_ / "bin" / "xdg-open";
        // The script writes to a .tmp file and renames it, so opened.txt appears only once it is
        // complete. printf '%s' adds no newline, which lets the argument be compared exactly. The
        // temporary stream closes at the end of the statement; a script still open for writing
        // could not be executed. The paths sit in single quotes, so the temp folder's name must
        // not contain one.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << Out() << ".tmp' && mv '" << Out()
                              << ".tmp' '" << Out() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        // The value is copied into a string because a later setenv may invalidate the pointer. The
        // optional keeps an unset PATH apart from an empty one, so the destructor can restore
        // either.
        const char* path = std::getenv("PATH");
        if (path) savedPath_ = path;
    }
    ~FakeOpener() {
        if (savedPath_)
            setenv("PATH", savedPath_->c_str(), 1);
        else
            unsetenv("PATH");
        // The overload with an error code is used so that a failed cleanup does not throw out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Put first on PATH, keeping the rest so the fake's own tools (mv) are found.
    void Install() const {
        std::string p = (dir_ / "bin").string();
        // The colon is added only together with the old value, since an empty PATH entry means the
        // current folder.
        if (savedPath_) p += ":" + *savedPath_;
        setenv("PATH", p.c_str(), 1);
    }
    // Replaces the whole PATH instead of adding to it, so an xdg-open installed on the machine is
    // not found either.
    void Hide() const { setenv("PATH", dir_.c_str(), 1); }  // a folder without xdg-open
    std::string Out() const { return (dir_ / "opened.txt").string(); }
    std::string Dir() const { return dir_.string(); }
    // Polls because the launched program runs on its own schedule: up to 500 tries with 10 ms
    // sleeps, about 5 s. A file that exists is already complete thanks to the rename in the
    // script. nullopt on timeout makes the caller's comparison fail.
    std::optional<std::string> WaitForArgument() const {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(Out())) {
                std::ifstream f(Out(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(f), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    fs::path dir_;
    std::optional<std::string> savedPath_;
};

TEST_F(LinkOpenerTest, WindowedHandsTheLinkToXdgOpenAsOneArgumentWithoutAShell) {
    FakeOpener fake;
    fake.Install();
    eng::LinkOpener::SetHeadless(false);
    const std::string pwned = fake.Dir() + "/pwned";
    // A shell would run either touch command and create the pwned file. ${IFS} takes the place of
    // the space, because Open refuses links that contain one and the launch would never be
    // reached.
    const std::string url = "https://a.b/?q=$(touch${IFS}" + pwned + ")&r=`touch${IFS}" + pwned + "`;x|y";
    ASSERT_TRUE(eng::LinkOpener::Open(url));
    // This wait must come before the check for pwned: looking before the program has run would
    // prove nothing.
    EXPECT_EQ(fake.WaitForArgument(), url);
    EXPECT_FALSE(fs::exists(pwned)) << "the link went through a shell";
    EXPECT_TRUE(eng::LinkOpener::DrainOpened().empty()) << "only headless mode records";

    // With no xdg-open to be found, Open itself has to return false and log the program's name, so
    // the failure is known before the call returns.
    fake.Hide();
    EXPECT_FALSE(eng::LinkOpener::Open("https://a.b"));
    EXPECT_TRUE(eng::Log::Contains("xdg-open"));
}

// ---- random ---------------------------------------------------------------------------------

// Values follow from std::mt19937's standardised output (3499211612, 581869302, 3890346734, ...
// for the default seed 5489), so they hold with every standard library.
TEST(RandomTest, SeededSequenceIsTheSameOnEveryMachine) {
    eng::Random::Seed(5489);
    std::vector<int> digits;
    for (int i = 0; i < 6; ++i)
        digits.push_back(eng::Random::Range(0, 10));
    // Each digit is the raw draw modulo the span of 10: 3499211612 gives 2, 581869302 gives 2 and
    // 3890346734 gives 4.
    EXPECT_EQ(digits, (std::vector<int>{2, 2, 4, 5, 4, 1}));

    // A span of 3e9 (INT_MIN to 852516352) rejects raw draws below 2^32 mod 3e9 (the 2nd and 5th here).
    eng::Random::Seed(5489);
    std::vector<int> wide;
    for (int i = 0; i < 4; ++i)
        wide.push_back(eng::Random::Range(INT_MIN, 852516352));
    // The first draw, 3499211612, leaves 499211612 modulo 3e9, and INT_MIN plus that is
    // -1648272036. The second, 581869302, is below the limit of 1294967296 and is skipped, so the
    // next value comes from the third: 890346734 above INT_MIN, or -1257136914. The span itself
    // does not fit in an int.
    EXPECT_EQ(wide, (std::vector<int>{-1648272036, -1257136914, -1561149063, -986228257}));

    eng::Random::Seed(5489);
    // Value uses up exactly one draw: 3499211612 / 2^32 is about 0.8147. The Range call after it
    // therefore gets the second draw, 581869302, which is smaller than the span and is added to
    // INT_MIN unchanged.
    EXPECT_FLOAT_EQ(eng::Random::Value(), 0.81472367f);
    EXPECT_EQ(eng::Random::Range(INT_MIN, INT_MAX), INT_MIN + 581869302);

    eng::Rng a(77), b(77);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Range(-1000, 1000), b.Range(-1000, 1000));
}

TEST(RandomTest, IntegerUpperBoundIsExcludedAndEveryValueAppears) {
    eng::Random::Seed(1234);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = eng::Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The fixed seed makes this repeatable, and with 5000 draws over five values a gap would point
    // to a mapping error, not bad luck.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(eng::Random::Range(4, 4), 4);
    EXPECT_EQ(eng::Random::Range(9, 2), 9);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LT(eng::Random::Range(INT_MAX - 1, INT_MAX), INT_MAX);
}

TEST(RandomTest, FloatRangeIncludesBothBounds) {
    // The end points come from the extreme raw draws, exact for any bounds.
    const std::vector<std::pair<float, float>> bounds = {
        {0.f, 1.f}, {-3.5f, 7.25f}, {1e-30f, 1e30f}, {5.f, -5.f}};
    // Exact equality is intended, since a rounding step in the interpolation could miss the upper
    // bound. The reversed pair must work too: draw 0 gives 5 and the largest draw gives -5, unlike
    // the integer Range, which returns its first argument for reversed bounds.
    for (auto [lo, hi] : bounds) {
        EXPECT_EQ(eng::Rng::RangeFromBits(0, lo, hi), lo);
        EXPECT_EQ(eng::Rng::RangeFromBits(0xFFFFFFFFu, lo, hi), hi);
    }
    EXPECT_EQ(eng::Rng::UnitFromBits(0), 0.f);
    EXPECT_EQ(eng::Rng::UnitFromBits(0xFFFFFFFFu), 1.f);
    EXPECT_EQ(eng::Rng::UnitFromBits(0x80000000u), 0.5f);

    eng::Random::Seed(99);
    // Both start outside the drawn range of 0.25 to 0.75, so the first draw replaces them. Of
    // 20000 draws about 400 should fall within 0.01 of each end, which makes the limits below
    // generous.
    float minSeen = 1.f, maxSeen = 0.f;
    for (int i = 0; i < 20000; ++i) {
        float v = eng::Random::Range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        float u = eng::Random::Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
        minSeen = std::min(minSeen, v);
        maxSeen = std::max(maxSeen, v);
    }
    EXPECT_LT(minSeen, 0.26f);
    EXPECT_GT(maxSeen, 0.74f);
    EXPECT_EQ(eng::Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, GeneralGeneratorIsSeparateFromTheSeededOne) {
    eng::Random::Seed(5489);
    eng::Random::General().Range(0, 100);  // must not advance the game's sequence
    eng::Random::General().Value();
    // Two general draws are needed for this to tell anything. The seeded sequence starts with
    // digits 2, 2, 4, so a shared generator would give 4 here, but after a single stray draw it
    // would still give 2.
    EXPECT_EQ(eng::Random::Range(0, 10), 2);
    EXPECT_NE(&eng::Random::General(), &eng::Random::Game());
}

// ---- clock ----------------------------------------------------------------------------------

TEST(ClockTest, ParseAcceptsOnlyRealDatesInTheStrictFormat) {
    struct Case {
        const char* text;
        bool ok;
        // Counted from Sunday as 0: 2024-02-29 was a Thursday, so 4. Rows that must fail carry an
        // unused 0.
        int dayOfWeek;
    };
    // The February rows cover the century rule: 2000 is a leap year because 400 divides it, 1900
    // is not. "+024" has the right length but a sign where a digit belongs, and second 60 is
    // refused even though leap seconds exist.
    const std::vector<Case> cases = {
        {"2024-02-29T23:59:59", true, 4},
        {"2000-02-29T12:00:00", true, 2},
        {"9999-12-31T23:59:59", true, 5},
        {"0001-01-01T00:00:00", true, 1},
        {"2023-02-29T00:00:00", false, 0},
        {"1900-02-29T00:00:00", false, 0},
        {"2024-04-31T00:00:00", false, 0},
        {"2024-13-01T00:00:00", false, 0},
        {"2024-00-10T00:00:00", false, 0},
        {"2024-01-00T00:00:00", false, 0},
        {"0000-01-01T00:00:00", false, 0},
        {"2024-01-01T24:00:00", false, 0},
        {"2024-01-01T23:60:00", false, 0},
        {"2024-01-01T23:59:60", false, 0},
        {"2024-1-01T00:00:00", false, 0},
        {"2024-01-01 00:00:00", false, 0},
        {"2024-01-01T00:00:00Z", false, 0},
        {"2024-01-01T00:00", false, 0},
        {"+024-01-01T00:00:00", false, 0},
        {"2024-01-0aT00:00:00", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each field starts with a value of its own, so a parser that fills some fields before it
        // notices the error is caught by the comparison with before.
        DateTime out = At(1999, 9, 9, 9, 9, 9);
        const DateTime before = out;
        ASSERT_EQ(Clock::Parse(c.text, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(Clock::Format(out), c.text);
            EXPECT_EQ(out.dayOfWeek, c.dayOfWeek);
        } else {
            EXPECT_EQ(out, before) << "a failed parse leaves the output alone";
        }
    }
}

TEST(ClockTest, CivilArithmetic) {
    EXPECT_EQ(Clock::ToEpochSeconds(At(1970, 1, 1)), 0);
    EXPECT_EQ(Clock::ToEpochSeconds(At(2000, 3, 1)), 951868800);
    EXPECT_EQ(Clock::ToEpochSeconds(At(2024, 2, 29, 12, 34, 56)), 1709210096);
    EXPECT_EQ(Clock::ToEpochSeconds(At(1, 1, 1)), -62135596800LL);
    EXPECT_EQ(Clock::FromEpochSeconds(1709210096), At(2024, 2, 29, 12, 34, 56));
    // Fields out of range carry over.
    EXPECT_EQ(Clock::ToEpochSeconds(At(2023, 13, 1)), Clock::ToEpochSeconds(At(2024, 1, 1)));
    EXPECT_EQ(Clock::ToEpochSeconds(At(2024, 1, 1, 0, 0, -1)),
              Clock::ToEpochSeconds(At(2023, 12, 31, 23, 59, 59)));

    struct Case {
        DateTime from;
        long long seconds;
        DateTime to;
    };
    // 366 days from 2023-12-31 end on 2024-12-31 because they cross 29 February. 2100 is not a
    // leap year, so one second after the end of 28 February is 1 March. The last two rows saturate
    // at the first and last supported moments; adding LLONG_MAX to the 2024 start directly would
    // overflow 64 bits.
    const std::vector<Case> cases = {
        {At(2024, 3, 1), -1, At(2024, 2, 29, 23, 59, 59)},
        {At(2023, 3, 1), -1, At(2023, 2, 28, 23, 59, 59)},
        {At(1970, 1, 1), -86400, At(1969, 12, 31)},
        {At(2023, 12, 31, 12), 366LL * 86400, At(2024, 12, 31, 12)},
        {At(2100, 2, 28, 23, 59, 59), 1, At(2100, 3, 1)},
        {At(2024, 6, 1), LLONG_MAX, At(9999, 12, 31, 23, 59, 59)},
        {At(2024, 6, 1), LLONG_MIN, At(1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Clock::Format(c.from) + " + " + std::to_string(c.seconds));
        EXPECT_EQ(Clock::AddSeconds(c.from, c.seconds), c.to);
    }
}

class ClockOverrideTest : public ::testing::Test {
protected:
    // The override belongs to the whole process and would otherwise hold the clock for later
    // tests.
    void TearDown() override { Clock::ClearOverride(); }
};

TEST_F(ClockOverrideTest, AdvanceRollsOverMidnightMonthAndYearEnds) {
    Clock::SetOverride(At(2023, 12, 31, 23, 59, 58));
    for (int i = 0; i < 3; ++i)
        Clock::Advance(0.6);  // fractions add up: 1.8 s
    EXPECT_EQ(Clock::Now(), At(2023, 12, 31, 23, 59, 59));
    // The 0.8 s left over from the 1.8 s above plus 0.25 s makes 1.05 s, so one more whole second
    // passes and the year rolls over. Dropping fractions on each call would leave the clock where
    // it started.
    Clock::Advance(0.25);
    EXPECT_EQ(Clock::Now(), At(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(Clock::Now().dayOfWeek, 1);

    struct Case {
        DateTime start;
        DateTime next;
    };
    const std::vector<Case> cases = {
        {At(2024, 2, 28, 23, 59, 59), At(2024, 2, 29)}, {At(2024, 2, 29, 23, 59, 59), At(2024, 3, 1)},
        {At(2023, 2, 28, 23, 59, 59), At(2023, 3, 1)},  {At(2024, 4, 30, 23, 59, 59), At(2024, 5, 1)},
        {At(2024, 1, 31, 23, 59, 59), At(2024, 2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Clock::Format(c.start));
        Clock::SetOverride(c.start);
        Clock::Advance(1.0);
        EXPECT_EQ(Clock::Now(), c.next);
    }

    // A whole day of 60 fps frames lands on the same time next day.
    Clock::SetOverride(At(2024, 12, 31, 10));
    // 5184000 steps of 1/60, a number with no exact binary form, so rounding errors pile up. The
    // result may therefore be one second off.
    for (int i = 0; i < 86400 * 60; ++i)
        Clock::Advance(1.0 / 60.0);
    const DateTime after = Clock::Now();
    EXPECT_EQ(after.day, 1);
    EXPECT_EQ(after.year, 2025);
    EXPECT_NEAR(Clock::ToEpochSeconds(after), Clock::ToEpochSeconds(At(2025, 1, 1, 10)), 1);
}

TEST_F(ClockOverrideTest, BadStepsAndBadOverridesAreIgnored) {
    Clock::Advance(3600);  // no override: nothing to move, and no override appears
    EXPECT_FALSE(Clock::IsOverridden());

    Clock::SetOverride(At(2024, 5, 5, 5, 5, 5));
    for (double bad : {-10.0, std::nan(""), std::numeric_limits<double>::infinity()})
        Clock::Advance(bad);
    EXPECT_EQ(Clock::Now(), At(2024, 5, 5, 5, 5, 5));

    eng::Log::ClearCapture();
    DateTime invalid = At(2024, 5, 5);
    // The day is changed after At has run, so the weekday is still computed from a real date. A
    // refused override must leave the earlier one in force rather than clear it.
    invalid.day = 32;
    Clock::SetOverride(invalid);
    EXPECT_TRUE(eng::Log::Contains("2024-05-32"));
    EXPECT_EQ(Clock::Now(), At(2024, 5, 5, 5, 5, 5));

    Clock::ClearOverride();
    EXPECT_FALSE(Clock::IsOverridden());
    // The real clock is back, so only the validity of its value can be checked.
    EXPECT_TRUE(Clock::IsValid(Clock::Now()));
}

// ---- vibrator and device kind ---------------------------------------------------------------

class VibratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Vibrator::DrainRequests();
        eng::Log::ClearCapture();
    }
    // One test switches to Android, and the platform test expects to start on Desktop.
    void TearDown() override { eng::Platform::SetKind(eng::Platform::Kind::Desktop); }
};

TEST_F(VibratorTest, RecordsPulsesAndPatternsAndLogsThemOnDesktop) {
    eng::Vibrator::Pattern({0, 100, 100, 100});
    eng::Vibrator::Pulse(100);
    eng::Vibrator::Pattern({50, 20}, 0);
    EXPECT_EQ(eng::Vibrator::DrainRequests(),
              (std::vector<std::string>{"Vibrate pattern 0,100,100,100", "Vibrate pulse 100 ms",
                                        "Vibrate pattern 50,20 repeat 0"}));
    EXPECT_TRUE(eng::Log::Contains("Vibrate pattern 0,100,100,100"));
    EXPECT_TRUE(eng::Log::Contains("Vibrate pulse 100 ms"));
    EXPECT_TRUE(eng::Vibrator::DrainRequests().empty());

    // Requests are recorded on a phone as well; only the log line depends on the kind.
    eng::Platform::SetKind(eng::Platform::Kind::Android);
    eng::Log::ClearCapture();
    eng::Vibrator::Pulse(40);
    EXPECT_EQ(eng::Vibrator::DrainRequests(), std::vector<std::string>{"Vibrate pulse 40 ms"});
    EXPECT_TRUE(eng::Log::Captured().empty()) << "a phone vibrates instead of logging";
}

TEST_F(VibratorTest, RefusesMalformedRequests) {
    eng::Vibrator::Pulse(0);
    eng::Vibrator::Pulse(-5);
    eng::Vibrator::Pattern({});
    eng::Vibrator::Pattern({0, -100});
    // The repeat argument is an index into the pattern, so two entries allow 0 and 1, and 2 is
    // already past the end.
    eng::Vibrator::Pattern({0, 100}, 2);
    eng::Vibrator::Pattern({0, 100}, -2);
    EXPECT_TRUE(eng::Vibrator::DrainRequests().empty());
    // Six refused calls, one error line each; a refusal that logged nothing or logged twice would
    // show here.
    ASSERT_EQ(eng::Log::Captured().size(), 6u);
    for (const auto& line : eng::Log::Captured())
        EXPECT_EQ(line.level, eng::LogLevel::Error) << line.text;
}

TEST(PlatformTest, KindAndFrameRateSettings) {
    using Kind = eng::Platform::Kind;
    EXPECT_EQ(eng::Platform::Current(), Kind::Desktop);
    EXPECT_FALSE(eng::Platform::IsMobile());
    for (Kind k : {Kind::Android, Kind::IOS}) {
        eng::Platform::SetKind(k);
        EXPECT_TRUE(eng::Platform::IsMobile());
    }
    eng::Platform::SetKind(Kind::Desktop);

    // Starts as Desktop so that a successful parse visibly changes it. The failed parse below must
    // leave IOS in place, and "androidx" shows that a matching prefix is not enough.
    Kind parsed = Kind::Desktop;
    EXPECT_TRUE(eng::Platform::ParseKind("IOS", parsed));
    EXPECT_EQ(parsed, Kind::IOS);
    EXPECT_FALSE(eng::Platform::ParseKind("androidx", parsed));
    EXPECT_EQ(parsed, Kind::IOS);

    EXPECT_EQ(eng::Platform::TargetFrameRate(), -1);
    eng::Platform::SetTargetFrameRate(60);
    EXPECT_EQ(eng::Platform::TargetFrameRate(), 60);
    // Zero returns the rate to -1, the value it had before one was set, which also leaves the
    // setting as the test found it.
    eng::Platform::SetTargetFrameRate(0);
    EXPECT_EQ(eng::Platform::TargetFrameRate(), -1);
}

}  // namespace
