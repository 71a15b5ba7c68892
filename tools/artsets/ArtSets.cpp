#include "tools/artsets/ArtSets.h"

#include <algorithm>
#include <cctype>

namespace artsets {

namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Order: backdrop, panel, ground fill/outline, wall fill/outline, ledge fill/outline, danger
// fill/outline, soil under the floor.
const std::vector<std::string> kDefault = {"#BFD7EA", "#D7E6F2", "#8AB17D", "#4E7345", "#6C8EAD", "#3E5B77",
                                           "#C9A77C", "#7A5C3E", "#E07A5F", "#8C3B2A", "#7E9F72"};

ArtSet Make(const char* prefix, const std::vector<std::string>& colours) {
    ArtSet set{prefix, {}};
    for (size_t i = 0; i < kDefault.size(); ++i)
        set.palette.emplace_back(kDefault[i], colours[i]);
    return set;
}

}  // namespace

const std::vector<ArtSet>& GeneratedSets() {
    static const std::vector<ArtSet> sets = {
        // The classic set: a desert canyon — sand, sandstone strata, weathered dark planks.
        Make("Level_", {"#FFD49A", "#FFF6E6", "#E2A862", "#8A5A2B", "#C8703F", "#6E3519", "#8E5A36",
                        "#4A2B17", "#D64545", "#7A1F1F", "#C98F4E"}),
        // The third set: a bank vault at night — steel floors and walls, dark metal grates.
        Make("Level_OP3_", {"#1C2546", "#2C365C", "#3C4657", "#1E2530", "#6B7A8F", "#2B3440", "#2E3A48",
                            "#141B24", "#F25C54", "#8C1F1A", "#252C3D"}),
    };
    return sets;
}

std::vector<std::string> DefaultPalette() {
    return kDefault;
}

nlohmann::json Recolour(const nlohmann::json& level, const ArtSet& set) {
    if (level.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = level.begin(); it != level.end(); ++it)
            out[it.key()] = Recolour(it.value(), set);
        return out;
    }
    if (level.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : level)
            out.push_back(Recolour(item, set));
        return out;
    }
    if (level.is_string()) {
        const std::string text = level.get<std::string>();
        // A level's shared pieces are templates of its own set ("Level_OP2_Frame").
        if (text.rfind(kDefaultPrefix, 0) == 0)
            return set.prefix + text.substr(std::string(kDefaultPrefix).size());
        if (text.size() == 7 || text.size() == 9) {
            const std::string head = Upper(text.substr(0, 7));
            for (const auto& [from, to] : set.palette)
                if (head == from) return to + text.substr(7);
        }
    }
    return level;
}

bool IsGeneratedFrom(const std::string& fileName) {
    const std::string prefix = kDefaultPrefix;
    if (fileName.rfind(prefix, 0) != 0) return false;
    const std::string suffix = fileName.substr(prefix.size());
    return suffix.size() > 5 && suffix.substr(suffix.size() - 5) == ".json" &&
           suffix != std::string(kFrame) + ".json";
}

std::string FileText(const nlohmann::json& level) {
    return level.dump(2) + "\n";
}

}  // namespace artsets
