/*
 * Turns layer names into list positions that sorting code can compare as integers. The list is
 * shared by the whole process, and replacing or resetting it also forgets which unknown names were
 * reported, so a name still missing is logged again.
 */
#include "engine/render/SortingLayers.h"

#include <set>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::vector<std::string> Defaults() {
    return {"Background", "Default", "Foreground", "Character", "Effects", "UI"};
}

struct LayerState {
    std::vector<std::string> names = Defaults();
    std::set<std::string> reported;
};

LayerState& S() {
    static LayerState s;
    return s;
}

}  // namespace

void SortingLayers::SetNames(std::vector<std::string> names) {
    S().names = std::move(names);
    S().reported.clear();
}

const std::vector<std::string>& SortingLayers::Names() {
    return S().names;
}

int SortingLayers::Index(const std::string& name) {
    const auto& names = S().names;
    // With the default list an unknown name gets 1, the place of Default.
    int fallback = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
        if (names[i] == "Default") fallback = static_cast<int>(i);
    }
    // insert().second is true only the first time a name is added. An empty list has nothing to
    // index, hence the literal name.
    if (S().reported.insert(name).second)
        Log::Error("unknown sorting layer '" + name + "', drawn in layer '" +
                   (names.empty() ? std::string("Default") : names[fallback]) + "'");
    return fallback;
}

void SortingLayers::Reset() {
    S().names = Defaults();
    S().reported.clear();
}

}  // namespace eng
