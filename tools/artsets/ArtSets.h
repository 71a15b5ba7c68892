// The three art sets of the levels. Every level is authored once, in the default set
// ("Level_OP2_<n>"); the two other sets ("Level_<n>" and "Level_OP3_<n>") are the same layout
// with the level geometry recoloured: each colour of the default palette maps to one colour of
// the other set. Objects from shared templates (characters, pins, police, targets) keep their own
// colours, since they are not written in the level file.
//
// Each set's frame ("Level_OP2_Frame", "Level_Frame", "Level_OP3_Frame") is its own: the
// backdrop of its theme and the LevelDecor that dresses the recoloured geometry, keyed by the
// set's role colours (which must be the ones this palette writes). Frames are not generated.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace artsets {

struct ArtSet {
    std::string prefix;  // template name prefix, e.g. "Level_OP3_"
    // Pairs of (default-set colour, this set's colour), upper-case "#RRGGBB".
    std::vector<std::pair<std::string, std::string>> palette;
};

// The default set's prefix.
inline constexpr const char* kDefaultPrefix = "Level_OP2_";

// The shared frame's name after the set prefix; frames are authored per set, not generated.
inline constexpr const char* kFrame = "Frame";

// True for a default-set level file ("Level_OP2_<n>.json") the other sets are generated from
// (not the frame, not other files).
bool IsGeneratedFrom(const std::string& fileName);

// The sets generated from the default one.
const std::vector<ArtSet>& GeneratedSets();

// The default set's palette (the colours level geometry may use).
std::vector<std::string> DefaultPalette();

// `level` recoloured for `set`: every string value equal (ignoring case) to a default palette
// colour is replaced, including "#RRGGBBAA" forms whose first seven characters match (the alpha
// is kept), and a reference to another default-set template ("Level_OP2_Frame") names the same
// template of `set`.
nlohmann::json Recolour(const nlohmann::json& level, const ArtSet& set);

// The file text written for a generated level (two-space indentation, trailing newline).
std::string FileText(const nlohmann::json& level);

}  // namespace artsets
