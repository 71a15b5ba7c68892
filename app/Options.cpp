/*
 * Turns argv into an Options value in one left-to-right pass, writing each field as its flag is
 * met, so a repeated flag keeps its last value. Parsing stops at the first bad argument with a
 * message in `error`; fields set before that point stay changed, so the result is usable only
 * after a true return. Just the form and range of values are checked here, not whether a named
 * folder, file or scene exists.
 */
#include "app/Options.h"

#include <charconv>
#include <cstring>

namespace app {
namespace {
// For an unsigned type from_chars takes no sign or leading space, so "-5" and " 5" fail, and the
// end check refuses "12px". `out` may already be written when the range test fails.
bool ParseUInt(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out <= max;
}
}  // namespace

const char* Usage() {
    return "usage: pinheist [--headless] [--content DIR] [--data DIR] [--scene NAME] [--seed N]\n"
           "                [--screen WxH] [--script FILE] [--dump FILE] [--debug]\n"
           "                [--remote-config URL|FILE]\n"
           "                [--platform android|ios|desktop] [--collector URL]\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves `i` past it: `--data --debug`
        // sets the data folder to "--debug" and leaves debug mode off.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return false;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return false;
        } else if (a == "--remote-config") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--remote-config needs a URL or a file";
                return false;
            }
            o.remoteConfig = v;
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (!eng::Platform::ParseKind(v, o.platform)) {
                error = "--platform needs android, ios or desktop, not '" + v + "'";
                return false;
            }
        } else if (a == "--collector") {
            if (!value(v)) return false;
            o.collector = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t n = 0;
            if (!ParseUInt(v, UINT32_MAX, n)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--screen") {
            if (!value(v)) return false;
            // Splits at the first 'x': "1080x1920" gives 1080 and 1920, while "800x600x2" fails
            // because "600x2" is not a number. The npos test comes first, since both substr calls
            // rely on a real position.
            auto x = v.find('x');
            uint64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseUInt(v.substr(0, x), 8192, w) ||
                !ParseUInt(v.substr(x + 1), 8192, h) || w < 16 || h < 16) {
                error = "--screen needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + v + "'";
                return false;
            }
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

}  // namespace app
