/*
 * Binds the outfit and car-skin catalogues to their content keys; reordering the entries there
 * changes which skin an id refers to.
 */
#include "core/ShopConfig.h"

void CharacterSkin::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("skinName", skinName);
    v("price", price);
    v("avatar", avatar);
}

void CarSkin::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("carName", carName);
    v("price", price);
    v("avatar", avatar);
}

void ShopConfig::Reflect(eng::FieldVisitor& v) {
    v("characterSkinList", characterSkinList);
    v("carSkinList", carSkinList);
}
