// The prizes behind the chests of one chest-room visit.
#pragma once

#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Assets.h"

struct Chest {
    ChestType type = ChestType::Money;
    int amount = 0;  // coins of a money chest

    void Reflect(eng::FieldVisitor& v);
};

class ChestRoomConfig : public eng::Asset {
    ENG_ASSET(ChestRoomConfig)

    std::vector<Chest> chests;
    // Coins paid by the special chest once every outfit and car skin is owned.
    int moneyOutOfSkin = 0;

    void Reflect(eng::FieldVisitor& v) override;
};
