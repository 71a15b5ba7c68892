/*
 * Turns the stringised enumerator list from ENG_ENUM into names whose positions serve as values.
 */
#include "engine/core/Reflect.h"

#include <cctype>

namespace eng {

std::vector<std::string> SplitEnumNames(const char* list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = list;; ++p) {
        // The terminator also ends a name, so the last one is stored before the loop stops: "A, B
        // = 1," gives A and B, the empty tail being skipped.
        if (*p == ',' || *p == '\0') {
            // Trim and drop any "= value" part.
            size_t eq = cur.find('=');
            if (eq != std::string::npos) cur.resize(eq);
            size_t b = 0, e = cur.size();
            while (b < e && std::isspace(static_cast<unsigned char>(cur[b])))
                ++b;
            while (e > b && std::isspace(static_cast<unsigned char>(cur[e - 1])))
                --e;
            if (e > b) out.push_back(cur.substr(b, e - b));
            cur.clear();
            if (*p == '\0') break;
        } else {
            cur += *p;
        }
    }
    return out;
}

}  // namespace eng
