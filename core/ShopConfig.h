// The outfit and car-skin catalogues. Ids are 1-based: id n is entry n-1 of its list.
#pragma once

#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Assets.h"
#include "engine/render/DrawList.h"

struct CharacterSkin {
    // Normal: bought with coins; Daily: won on the daily track; WatchAds: unlocked by videos;
    // GiftCode: granted only by a gift code.
    ChracterSkinType type = ChracterSkinType::Normal;
    std::string skinName;  // label for authors only
    int price = 0;         // coins, for Normal outfits
    eng::AssetRef<eng::Sprite> avatar;

    void Reflect(eng::FieldVisitor& v);
};

struct CarSkin {
    CarSkinType type = CarSkinType::Normal;
    std::string carName;  // label for authors only
    int price = 0;        // coins
    eng::AssetRef<eng::Sprite> avatar;

    void Reflect(eng::FieldVisitor& v);
};

class ShopConfig : public eng::Asset {
    ENG_ASSET(ShopConfig)

    std::vector<CharacterSkin> characterSkinList;
    std::vector<CarSkin> carSkinList;

    void Reflect(eng::FieldVisitor& v) override;
};
