#include "app/Script.h"

#include <fstream>
#include <map>
#include <sstream>

namespace app {
namespace {

// How many arguments each command takes; a negative count -n means "n-1 plain arguments, then
// the rest of the line as the last one".
const std::map<std::string, int>& Arity() {
    static const std::map<std::string, int> a = {
        {"wait", 1}, {"frames", 1},      {"down", 2},        {"move", 2}, {"up", 0},
        {"tap", 2},  {"tap-object", -1}, {"click", -1},      {"key", 1},  {"type", -2},
        {"pref", 2}, {"date", 1},        {"screenshot", -1}, {"dump", 0}, {"ad", -1},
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

// The rest of a line as one argument: unquoted when it is a single quoted token.
std::string RestArgument(const std::string& rest) {
    std::string t = Trim(rest);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        std::string tok, err;
        size_t p = 0;
        if (NextToken(t, p, tok, err) && p == t.size()) return tok;
    }
    return t;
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
            std::string rest = RestArgument(line.substr(pos));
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
        }
        out.commands.push_back(std::move(cmd));
    }
    return true;
}

bool LoadScript(const std::string& path, Script& out, std::string& error) {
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
