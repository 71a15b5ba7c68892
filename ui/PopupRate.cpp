#include "ui/PopupRate.h"

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "ui/PopupKit.h"

void PopupRate::Reflect(eng::FieldVisitor& v) {
    v("androidStoreLink", androidStoreLink);
    v("dialog", dialog);
    v("btnRate", btnRate);
    v("toggle", toggle);
    v("btnExit", btnExit);
}

void PopupRate::OnCreate() {
    PopupBase::OnCreate();
    if (eng::GameObject* g = btnRate.get())
        if (auto* b = g->GetComponent<eng::Button>()) b->onClick.AddListener([this] { OnClickedBtnOkay(); });
    if (CustomButton* b = btnExit.get()) b->onClick.AddListener([this] { OnClickedBtnExit(); });
}

void PopupRate::OnShown() {
    *_leaving = false;
    popupkit::SetActive(btnRate, true);
    popupkit::PopIn(dialog.get());
    // A listener is added at every showing; each runs the same step, so a change after several
    // showings writes the same flag (and logs the same line) once per showing.
    if (eng::Toggle* t = toggle.get()) t->onValueChanged.AddListener([this](bool) { ToggleValueChanged(); });
}

void PopupRate::ToggleValueChanged() {
    const eng::Toggle* t = toggle.get();
    if (!t) return;
    eng::Log::Info(std::string("Toggle status: ") + (t->isOn() ? "True" : "False"));
    GameBase::SetRatingGame(t->isOn());
}

void PopupRate::OnClickedBtnOkay() {
    popupkit::SetActive(btnRate, false);
    // A store link the platform refuses is logged and ends the step: the player has not rated.
    if (!popupkit::OpenLink(androidStoreLink, "ERROR while rating this game: ")) return;
    GameBase::SetRatingGame(true);
    OnClickedBtnExit();
}

void PopupRate::OnClickedBtnExit() {
    if (*_leaving) return;  // a second tap during the fade
    *_leaving = true;
    eng::Ref<PopupRate> self(this);
    popupkit::FadeIn(
        [self] {
            if (PopupRate* popup = self.get()) popup->Hide();
        },
        nullptr);
}
