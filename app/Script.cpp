#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace app {
namespace {

// How many arguments each command takes; a negative count -n means "n-1 plain arguments, then
// the rest of the line as the last one".
const std::map<std::string, int>& Arity() {
    static const std::map<std::string, int> a = {
        {"wait", 1},        {"frames", 1}, {"down", 2}, {"move", 2},  {"up", 0},   {"tap", 2},
        {"tap-object", -1}, {"click", -1}, {"key", 1},  {"type", -2}, {"pref", 2}, {"date", 1},
        {"screenshot", -1}, {"dump", 0},   {"ad", -1},  {"focus", 1},
    };
    return a;
}

// The ad stand-in's commands: "ad fill on|off", "ad watch", "ad close". Splits the rest of the
// line into its words; an empty `error` means the words form one of them.
std::vector<std::string> AdArguments(const std::string& rest, std::string& error) {
    std::vector<std::string> words;
    std::istringstream in(rest);
    for (std::string w; in >> w;)
        words.push_back(w);
    const bool ok = (words.size() == 1 && (words[0] == "watch" || words[0] == "close")) ||
                    (words.size() == 2 && words[0] == "fill" && (words[1] == "on" || words[1] == "off"));
    if (!ok) error = "'ad' needs 'fill on', 'fill off', 'watch' or 'close', not '" + rest + "'";
    return words;
}

// Splits off one argument (quoted or bare) from `s` at `pos`.
bool NextToken(const std::string& s, size_t& pos, std::string& tok, std::string& error) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    if (pos >= s.size()) return false;
    tok.clear();
    if (s[pos] == '"') {
        ++pos;
        while (pos < s.size() && s[pos] != '"') {
            if (s[pos] == '\\' && pos + 1 < s.size()) ++pos;
            tok += s[pos++];
        }
        if (pos >= s.size()) {
            error = "unterminated quote";
            return false;
        }
        ++pos;
        return true;
    }
    while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t')
        tok += s[pos++];
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The rest of a line as one argument. A rest that starts with a quote must be exactly one quoted
// token: an unclosed quote, or text after the closing one, is an error rather than part of a path.
bool RestArgument(const std::string& rest, std::string& out, std::string& error) {
    std::string t = Trim(rest);
    if (!t.empty() && t.front() == '"') {
        size_t p = 0;
        if (!NextToken(t, p, out, error)) return false;
        if (p != t.size()) {
            error = "text after the closing quote: '" + t.substr(p) + "'";
            return false;
        }
        return true;
    }
    out = t;
    return true;
}

// Numbers are parsed whole and range-checked here, so the runner never casts a value that does not
// fit: `frames 4294967301` is an error, not 5 frames, and `wait 1e30` is an error, not no wait.
constexpr double kMaxWaitSeconds = 86400;       // one day of game time
constexpr long long kMaxFrames = 86400LL * 60;  // the same in frames
constexpr double kMaxCoordinate = 100000;       // screen pixels, off-screen points allowed

bool WholeNumber(const std::string& s, long long lo, long long hi, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end && out >= lo && out <= hi;
}

bool Decimal(const std::string& s, double lo, double hi, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    return !s.empty() && ec == std::errc() && p == end && std::isfinite(out) && out >= lo && out <= hi;
}

// The numeric arguments of a parsed command; an empty result means they are all in range.
std::string CheckNumbers(const ScriptCommand& c) {
    const auto& a = c.args;
    long long n = 0;
    double d = 0;
    if (c.name == "wait" && !Decimal(a[0], 0, kMaxWaitSeconds, d))
        return "wait needs seconds from 0 to 86400, not '" + a[0] + "'";
    if (c.name == "frames" && !WholeNumber(a[0], 0, kMaxFrames, n))
        return "frames needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", not '" + a[0] + "'";
    if (c.name == "down" || c.name == "move" || c.name == "tap") {
        for (const std::string& v : a)
            if (!Decimal(v, -kMaxCoordinate, kMaxCoordinate, d))
                return c.name + " needs screen coordinates X Y from -100000 to 100000, not '" + v + "'";
    }
    if (c.name == "pref" && !WholeNumber(a[1], INT32_MIN, INT32_MAX, n))
        return "pref needs a 32-bit whole number, not '" + a[1] + "'";
    return {};
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& fileName, Script& out, std::string& error) {
    out.file = fileName;
    out.commands.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        ScriptCommand cmd;
        cmd.line = lineNo;
        size_t pos = 0;
        std::string tokErr;
        NextToken(line, pos, cmd.name, tokErr);
        auto it = Arity().find(cmd.name);
        if (it == Arity().end()) return fail("unknown command '" + cmd.name + "'");
        int arity = it->second;
        int plain = arity >= 0 ? arity : -arity - 1;
        for (int i = 0; i < plain; ++i) {
            std::string tok;
            if (!NextToken(line, pos, tok, tokErr)) {
                if (!tokErr.empty()) return fail(tokErr);
                return fail("'" + cmd.name + "' needs " + std::to_string(arity >= 0 ? arity : plain + 1) +
                            " argument(s)");
            }
            cmd.args.push_back(tok);
        }
        if (arity < 0) {
            std::string rest;
            if (!RestArgument(line.substr(pos), rest, tokErr)) return fail(tokErr);
            if (rest.empty())
                return fail("'" + cmd.name + "' needs " + std::to_string(plain + 1) + " argument(s)");
            cmd.args.push_back(rest);
            if (cmd.name == "ad") {
                std::string adError;
                cmd.args = AdArguments(rest, adError);
                if (!adError.empty()) return fail(adError);
            }
        } else {
            std::string extra;
            if (NextToken(line, pos, extra, tokErr)) return fail("too many arguments for '" + cmd.name + "'");
            if (!tokErr.empty()) return fail(tokErr);
            if (cmd.name == "focus" && cmd.args[0] != "on" && cmd.args[0] != "off")
                return fail("'focus' needs 'on' or 'off', not '" + cmd.args[0] + "'");
        }
        if (std::string bad = CheckNumbers(cmd); !bad.empty()) return fail(bad);
        out.commands.push_back(std::move(cmd));
    }
    return true;
}

bool LoadScript(const std::string& path, Script& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "script '" + path + "' is a folder, not a file";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read script '" + path + "'";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseScript(ss.str(), path, out, error);
}

}  // namespace app
