// The gift codes the game accepts.
#pragma once

#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Assets.h"
#include "engine/render/DrawList.h"

struct GiftCode {
    std::string code;  // matched without regard to letter case
    GiftCodeType type = GiftCodeType::Money;
    eng::AssetRef<eng::Sprite> icon;  // shown for a money gift
    int amount = 0;                   // coins of a money code

    void Reflect(eng::FieldVisitor& v);
};

class GiftCodeConfig : public eng::Asset {
    ENG_ASSET(GiftCodeConfig)

    std::vector<GiftCode> giftCodes;

    void Reflect(eng::FieldVisitor& v) override;
};
