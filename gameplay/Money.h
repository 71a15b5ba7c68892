// A bundle of coins lying in a level. A character that runs or falls into it (see
// PickupContact.h) adds `moneyAmount` to the current level's bonus money; the bundle vanishes and
// its label "+amount" floats up and disappears 1.5 s later. Only a won bonus level pays the
// bonus money out. A bundle is present again each time its level is played.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/TextRenderer.h"

class Money : public eng::Component {
    ENG_COMPONENT(Money)

    int moneyAmount = 10;
    // World-space label showing the amount once collected; hidden until then.
    eng::Ref<eng::TextRenderer> valueText;

    // Height and seconds of the label's rise, and the seconds it stays: it is scheduled for
    // destruction kLabelDestroyDelay seconds after a wait of kLabelWait.
    static constexpr float kLabelRise = 0.25f;
    static constexpr float kLabelRiseTime = 0.25f;
    static constexpr float kLabelWait = 0.5f;
    static constexpr float kLabelDestroyDelay = 1.0f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // Takes the bundle: label, bonus money, vibration, hit effect, then the bundle goes away.
    void Collect();
};
