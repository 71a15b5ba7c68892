#include "engine/content/ContentText.h"

#include <fstream>
#include <sstream>

#include "engine/content/ContentErrors.h"

namespace eng {

bool ReadContentFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

bool ParseContentJson(const std::string& text, ContentErrors& errors, nlohmann::json& out) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix; keep its line and column.
        if (auto close = what.find("] "); !what.empty() && what[0] == '[' && close != std::string::npos)
            what = what.substr(close + 2);
        errors.AddGeneral("malformed JSON at byte " + std::to_string(e.byte) + ": " + what);
        return false;
    } catch (const nlohmann::json::exception& e) {
        // Not a syntax error but still unreadable, such as a number too large for a double
        // (1e400): an error of this file, never an exception that escapes into whoever asked for
        // it (which would blame the scene that named the file, or abort the game).
        std::string what = e.what();
        if (auto close = what.find("] "); !what.empty() && what[0] == '[' && close != std::string::npos)
            what = what.substr(close + 2);
        errors.AddGeneral("unreadable JSON: " + what);
        return false;
    } catch (const std::exception& e) {
        errors.AddGeneral(std::string("unreadable JSON: ") + e.what());
        return false;
    }
}

}  // namespace eng
