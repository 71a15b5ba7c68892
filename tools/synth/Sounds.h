// Recipes for every game sound. RenderSound returns the finished clip: one-shots lose their DC
// and quiet tail and get short fades at both ends; loops are rendered as rings (tails wrap to
// the start) and rotated to begin at a zero crossing, so the seam joins without a step; and
// everything is peak-normalised to about -3 dBFS.
#pragma once

#include <string_view>

#include "tools/synth/Synth.h"

namespace synth {

inline constexpr double kPeakDb = -3.0;

// Renders a sound from kCatalogue or kExtras by file name (no extension).
// Throws std::invalid_argument for a name that is in neither list.
Buffer RenderSound(std::string_view file);

}  // namespace synth
