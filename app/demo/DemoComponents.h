// The engine demo scene's behaviours: a kinematic bar that slides away after a delay, a trigger
// zone that logs what passes through it, and a button that counts its clicks in a label.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace demo {

// Slides its object along x by `distance` after `delay` seconds, over `duration` seconds.
class SlideAway : public eng::Component {
    ENG_COMPONENT(SlideAway)
    float delay = 1.5f;
    float distance = 6;
    float duration = 1;
    void Reflect(eng::FieldVisitor& v) override {
        v("delay", delay);
        v("distance", distance);
        v("duration", duration);
    }
    void OnStart() override;
};

// Logs "Trigger begin: NAME", "Trigger stay: NAME" (every physics step) and "Trigger end: NAME".
class TriggerLogger : public eng::Component {
    ENG_COMPONENT(TriggerLogger)
    int stays = 0;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
    void OnTriggerStay2D(eng::Collider2D* other) override;
    void OnTriggerEnd2D(eng::Collider2D* other) override;
};

// Counts clicks of `button` and shows "Clicks: N" in `label`.
class ClickCounter : public eng::Component {
    ENG_COMPONENT(ClickCounter)
    eng::Ref<eng::Button> button;
    eng::Ref<eng::Text> label;
    int count = 0;
    void Reflect(eng::FieldVisitor& v) override {
        v("button", button);
        v("label", label);
    }
    void OnCreate() override;
    void Show();
};

}  // namespace demo
