// Named sections of the runner's JSON state dumps. Subsystems register a section once (game
// state, level, popups, coins …) and the runner adds each section's value to every dump.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class StateDump {
public:
    using Section = std::function<nlohmann::json()>;
    // Registers or replaces the section `key`.
    static void AddSection(const std::string& key, Section section);
    static void RemoveSection(const std::string& key);
    // Every section's current value; a section that throws is reported as {"error": "..."}.
    static nlohmann::json Collect();
};

}  // namespace eng
