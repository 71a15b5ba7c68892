// One half of the shop's preview area: pressing it starts the preview turning one way
// (SkinShopRotationZone::OnPointerDown(direction)), releasing it swings the model back
// (OnPointerUp). The object needs a raycast graphic (a clear Image) to take the touch.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiEventTarget.h"
#include "ui/SkinShopRotationZone.h"

class SkinShopPressZone : public eng::Component, public eng::UiEventTarget {
    ENG_COMPONENT(SkinShopPressZone)

    eng::Ref<SkinShopRotationZone> zone;
    // 1 or -1.
    int direction = 1;

    void Reflect(eng::FieldVisitor& v) override {
        v("zone", zone);
        v("direction", direction);
    }

    void OnUiPointerDown(const eng::PointerEventData& e) override;
    void OnUiPointerUp(const eng::PointerEventData& e) override;
};
