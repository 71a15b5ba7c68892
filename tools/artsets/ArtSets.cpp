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
        // The classic set: a warm sunset over sandstone and brick.
        Make("Level_", {"#F7D3A6", "#FCE7CC", "#C97B4A", "#7E4624", "#9A7B6F", "#5C463E", "#E3B23C",
                        "#8F6C16", "#D64545", "#7A1F1F", "#A9683F"}),
        // The third set: cool mint walls over slate and violet.
        Make("Level_OP3_", {"#C8E6D0", "#E4F4E9", "#7D8FA6", "#46556B", "#5E6E8C", "#323D52", "#B794D6",
                            "#6B4A8C", "#F28482", "#A23B3A", "#66778F"}),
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

std::string FileText(const nlohmann::json& level) {
    return level.dump(2) + "\n";
}

}  // namespace artsets
