/*
 * Three small demo components: one slides its object sideways at start, one writes trigger
 * contacts to the log, and one counts button clicks and shows the count.
 */
#include "app/demo/DemoComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace demo {

void SlideAway::OnStart() {
    // The target is fixed here: an object at x 2 with distance 5 goes to 7, even if it is moved
    // during the delay.
    float to = transform().position().x + distance;
    eng::DOMoveX(gameObject(), to, duration)->SetDelay(delay).SetEase(eng::Ease::InBack);
}

void TriggerLogger::OnTriggerBegin2D(eng::Collider2D* other) {
    eng::Log::Info("Trigger begin: " + other->gameObject()->name());
}
void TriggerLogger::OnTriggerStay2D(eng::Collider2D* other) {
    ++stays;
    eng::Log::Info("Trigger stay: " + other->gameObject()->name());
}
void TriggerLogger::OnTriggerEnd2D(eng::Collider2D* other) {
    eng::Log::Info("Trigger end: " + other->gameObject()->name());
}

void ClickCounter::OnCreate() {
    if (eng::Button* b = button.get()) {
        // The listener captures this component, so it must not fire after the component is gone.
        b->onClick.AddListener([this] {
            ++count;
            eng::Log::Info("Clicked " + std::to_string(count));
            Show();
        });
    } else {
        eng::Log::Error("ClickCounter on '" + gameObject()->name() + "' has no button");
    }
    // Fills the label before the first click.
    Show();
}

void ClickCounter::Show() {
    if (eng::Text* t = label.get()) t->SetText("Clicks: " + std::to_string(count));
}

}  // namespace demo
