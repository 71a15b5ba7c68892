/*
 * Keeps a process-wide table of callbacks, sorted by key, and calls each in turn to build one JSON
 * object.
 */
#include "engine/core/StateDump.h"

#include <exception>
#include <map>

namespace eng {
namespace {
std::map<std::string, StateDump::Section>& Sections() {
    static std::map<std::string, StateDump::Section> s;
    return s;
}
}  // namespace

void StateDump::AddSection(const std::string& key, Section section) {
    Sections()[key] = std::move(section);
}
void StateDump::RemoveSection(const std::string& key) {
    Sections().erase(key);
}

nlohmann::json StateDump::Collect() {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [key, fn] : Sections()) {
        // The try sits inside the loop, so a failing section does not cost the dump the others.
        try {
            out[key] = fn();
        } catch (const std::exception& e) {
            out[key] = {{"error", e.what()}};
        }
    }
    return out;
}

}  // namespace eng
