// Named sorting layers, drawn in list order (first = farthest back). The defaults are
// Background, Default, Foreground, Character, Effects, UI. An unknown name sorts as "Default"
// (or as the first layer when the list has no "Default") and is reported once per name.
#pragma once

#include <string>
#include <vector>

namespace eng {

class SortingLayers {
public:
    static void SetNames(std::vector<std::string> names);
    static const std::vector<std::string>& Names();
    static int Index(const std::string& name);
    // Back to the default list (the render module does this when the world goes away).
    static void Reset();
};

}  // namespace eng
