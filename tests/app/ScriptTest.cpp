/*
 * Feeds script text and argument arrays to the parsers and compares the resulting commands, fields
 * and error messages. ParseScript fills a Script with commands that carry a line number and a list
 * of string arguments; on bad input it returns false and writes a message that begins with the
 * given file name and the line. The script tests compare these messages in full, so a change of
 * wording or of an allowed range must be made here too. ParseOptions fills an Options in the same
 * manner, but there a refusal only has to leave some message.
 */
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Script.h"

using app::Script;

TEST(ScriptTest, ParsesCommandsQuotesAndRestOfLineArguments) {
    // The commands differ in how they split their text: tap splits at spaces, tap-object and
    // screenshot take the rest of the line as one argument, and type takes a path and then the
    // rest.
    const char* text =
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "  tap 540 960  \n"
        "tap-object Level/Pins/Pin (1)\n"
        "type Canvas/Code \"gift \\\"code\\\"\"\n"
        "type \"Canvas/Code Field\" HELLO WORLD\n"
        "screenshot /tmp/a b.png\n"
        "up\n";
    Script s;
    std::string err;
    ASSERT_TRUE(app::ParseScript(text, "t.txt", s, err)) << err;
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[0].args, std::vector<std::string>{"1.5"});
    EXPECT_EQ(s.commands[1].args, (std::vector<std::string>{"540", "960"}));
    EXPECT_EQ(s.commands[2].args, std::vector<std::string>{"Level/Pins/Pin (1)"});
    // After the C++ escapes are resolved the script holds "gift \"code\"": the outer quotes are
    // dropped and the escaped ones stay in the argument.
    EXPECT_EQ(s.commands[3].args, (std::vector<std::string>{"Canvas/Code", "gift \"code\""}));
    // Quotes let the first argument contain a space; the unquoted rest then stays one argument,
    // inner space included.
    EXPECT_EQ(s.commands[4].args, (std::vector<std::string>{"Canvas/Code Field", "HELLO WORLD"}));
    EXPECT_EQ(s.commands[5].args, std::vector<std::string>{"/tmp/a b.png"});
    EXPECT_TRUE(s.commands[6].args.empty());
}

TEST(ScriptTest, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"wait 1\nfly 3\n", "t.txt:2: unknown command 'fly'"},
        {"tap 10\n", "t.txt:1: 'tap' needs 2 argument(s)"},
        {"dump now\n", "t.txt:1: too many arguments for 'dump'"},
        {"\n\nclick\n", "t.txt:3: 'click' needs 1 argument(s)"},
        {"type \"open\n", "t.txt:1: unterminated quote"},
        {"ad\n", "t.txt:1: 'ad' needs 1 argument(s)"},
        {"ad fill\n", "t.txt:1: 'ad' needs 'fill on', 'fill off', 'watch' or 'close', not 'fill'"},
        {"ad watch now\n", "t.txt:1: 'ad' needs 'fill on', 'fill off', 'watch' or 'close', not 'watch now'"},
    };
    // Script and err are created anew for each case, so no message can carry over from the case
    // before.
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(app::ParseScript(c.text, "t.txt", s, err)) << c.text;
        EXPECT_EQ(err, c.expected);
    }
}

// Numbers are checked whole and in range at parse time, and a quoted rest of line must close:
// nothing wraps, rounds to nothing or leaks a quote into a path.
TEST(ScriptTest, NumbersAndQuotesAreStrict) {
    // 4294967301 is 2^32 + 5 and would become 5 if cut to 32 bits, while 2147483648 is one more
    // than a signed 32-bit integer holds. Both must be refused with the text as it was written,
    // not with a converted number.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"frames 4294967301\n", "t.txt:1: frames needs a whole number from 0 to 5184000, not '4294967301'"},
        {"frames 2147483648\n", "t.txt:1: frames needs a whole number from 0 to 5184000, not '2147483648'"},
        {"frames -1\n", "t.txt:1: frames needs a whole number from 0 to 5184000, not '-1'"},
        {"frames 2.5\n", "t.txt:1: frames needs a whole number from 0 to 5184000, not '2.5'"},
        {"dump\nwait 1e30\n", "t.txt:2: wait needs seconds from 0 to 86400, not '1e30'"},
        {"wait nan\n", "t.txt:1: wait needs seconds from 0 to 86400, not 'nan'"},
        {"wait 1s\n", "t.txt:1: wait needs seconds from 0 to 86400, not '1s'"},
        {"tap 10 inf\n", "t.txt:1: tap needs screen coordinates X Y from -100000 to 100000, not 'inf'"},
        {"move 1e9 0\n", "t.txt:1: move needs screen coordinates X Y from -100000 to 100000, not '1e9'"},
        {"pref TTCS 2147483648\n", "t.txt:1: pref needs a 32-bit whole number, not '2147483648'"},
        {"screenshot \"/tmp/a b.png\n", "t.txt:1: unterminated quote"},
        {"click \"Canvas/Btn\" x\n", "t.txt:1: text after the closing quote: ' x'"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string err;
        EXPECT_FALSE(app::ParseScript(c.text, "t.txt", s, err)) << c.text;
        EXPECT_EQ(err, c.expected);
    }
    // The accepted side of the limits: frames at its maximum, wait at zero, a negative and a
    // fractional coordinate, and the smallest signed 32-bit value for pref.
    Script s;
    std::string err;
    ASSERT_TRUE(
        app::ParseScript("frames 5184000\nwait 0\ntap -5 2000.5\npref K -2147483648\n", "t.txt", s, err))
        << err;
    EXPECT_EQ(s.commands.size(), 4u);
}

TEST(ScriptTest, AScriptThatIsAFolderIsAnError) {
    Script s;
    std::string err;
    EXPECT_FALSE(app::LoadScript(testing::TempDir(), s, err));
    // Just a fragment is compared, because the path of the temporary folder differs between
    // machines.
    EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
}

TEST(ScriptTest, AdCommandsTakeTheirWords) {
    Script s;
    std::string err;
    // The double space in the second line must not produce an empty argument between the two
    // words.
    ASSERT_TRUE(app::ParseScript("ad fill off\nad  fill on\nad watch\nad close\n", "t.txt", s, err)) << err;
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].args, (std::vector<std::string>{"fill", "off"}));
    EXPECT_EQ(s.commands[1].args, (std::vector<std::string>{"fill", "on"}));
    EXPECT_EQ(s.commands[2].args, std::vector<std::string>{"watch"});
    EXPECT_EQ(s.commands[3].args, std::vector<std::string>{"close"});
}

TEST(OptionsTest, ParsesEveryOptionAndRejectsBadValues) {
    // The program name, one flag without a value and seven options with a value make 1 + 1 + 14 =
    // 16 entries, the count passed below. A new option here needs that number raised.
    const char* good[] = {"pinheist", "--headless", "--content", "c",      "--data",   "d",
                          "--scene",  "Demo",       "--seed",    "42",     "--screen", "720x1280",
                          "--script", "s.txt",      "--dump",    "o.jsonl"};
    app::Options o;
    std::string err;
    ASSERT_TRUE(app::ParseOptions(16, const_cast<char**>(good), o, err)) << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.scene, "Demo");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.dumpFile, "o.jsonl");

    // Refused are a size without a height, a width of zero, a negative seed, a seed too large for
    // 32 bits, an option whose value is absent and an unknown option.
    std::vector<std::vector<const char*>> bad = {
        {"pinheist", "--screen", "720"},       {"pinheist", "--screen", "0x10"}, {"pinheist", "--seed", "-1"},
        {"pinheist", "--seed", "99999999999"}, {"pinheist", "--scene"},          {"pinheist", "--fly"},
    };
    for (auto& args : bad) {
        app::Options b;
        EXPECT_FALSE(
            app::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), b, err))
            << args[1];
        EXPECT_FALSE(err.empty());
    }
}
