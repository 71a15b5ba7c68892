// The city: zones in order, each with its buildings and their upgrade steps.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/render/DrawList.h"

struct Building {
    std::string buidingName;  // shown on the building's card in the city strip
    // Coin price of each upgrade step: 0 or less is shown as free; a negative price marks a part
    // that is always shown and never counts toward the home screen's city badge.
    std::vector<int> listPrice;
    std::vector<eng::AssetRef<eng::Sprite>> listIcon;  // one picture per step

    void Reflect(eng::FieldVisitor& v);
};

struct CityZone {
    // The zone opens once this level number has been won; zone 0's value also decides when the
    // city buttons appear.
    int minLevelToUnlock = 0;
    std::string zoneName;  // label for authors only
    std::vector<Building> listBuilding;

    void Reflect(eng::FieldVisitor& v);
};

class CityConfig : public eng::Asset {
    ENG_ASSET(CityConfig)

    std::vector<CityZone> listZone;

    void Reflect(eng::FieldVisitor& v) override;
};
