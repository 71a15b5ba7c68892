/*
 * Passes press and release on to the linked rotation zone; with none linked, touches do nothing.
 */
#include "ui/SkinShopPressZone.h"

void SkinShopPressZone::OnUiPointerDown(const eng::PointerEventData&) {
    if (SkinShopRotationZone* z = zone.get()) z->OnPointerDown(direction);
}

void SkinShopPressZone::OnUiPointerUp(const eng::PointerEventData&) {
    if (SkinShopRotationZone* z = zone.get()) z->OnPointerUp();
}
