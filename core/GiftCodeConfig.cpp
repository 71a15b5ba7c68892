/*
 * Maps gift codes and their fields to the content keys holding them.
 */
#include "core/GiftCodeConfig.h"

void GiftCode::Reflect(eng::FieldVisitor& v) {
    v("code", code);
    v("type", type);
    v("icon", icon);
    v("amount", amount);
}

void GiftCodeConfig::Reflect(eng::FieldVisitor& v) {
    v("giftCodes", giftCodes);
}
