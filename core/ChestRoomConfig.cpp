/*
 * Hands the chest prizes and the all-owned payout to a field visitor, by name.
 */
#include "core/ChestRoomConfig.h"

void Chest::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("amount", amount);
}

void ChestRoomConfig::Reflect(eng::FieldVisitor& v) {
    v("chests", chests);
    v("moneyOutOfSkin", moneyOutOfSkin);
}
