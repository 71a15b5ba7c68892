/*
 * Runs a dialog whose three switches have no state of their own: each press flips a flag held by
 * GameBase, then UpdateContent redraws all three switches from the stored flags. Music and effects
 * also act on SoundManager, after the flag is written. OnCreate binds the buttons, OnShowing
 * refreshes the looks and OnShown plays the pop-in. The link buttons share one open-or-log helper,
 * and missing scene references are skipped or logged.
 */
#include "ui/PopupSetting.h"

#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/platform/LinkOpener.h"
#include "engine/tween/TweenBuilders.h"
#include "ui/PopupHome.h"
#include "ui/UiManager.h"

namespace {

// Exactly one look is active at a time: on = true enables child 1 and disables child 2. Child 0 is
// left alone.
void ShowToggle(eng::GameObject* toggle, bool on) {
    if (!toggle) return;
    if (eng::GameObject* onLook = toggle->child(1)) onLook->SetActive(on);
    if (eng::GameObject* offLook = toggle->child(2)) offLook->SetActive(!on);
}

// Two failures are told apart in the log: a link rejected by the check is logged with its reason
// and never opened, while a failed open logs the link itself.
void OpenLink(const std::string& url, const char* errorLabel) {
    std::string reason;
    if (!eng::LinkOpener::IsAcceptable(url, &reason)) {
        eng::Log::Error(std::string(errorLabel) + reason);
        return;
    }
    if (!eng::LinkOpener::Open(url))
        eng::Log::Error(std::string(errorLabel) + "the link opener refused " + url);
}

void ShowHome() {
    if (UiManager* ui = UiManager::Instance.get())
        if (PopupHome* home = ui->popupHome.get()) home->Show();
}

}  // namespace

void PopupSetting::Reflect(eng::FieldVisitor& v) {
    v("btnBgSound", btnBgSound);
    v("btnFxSound", btnFxSound);
    v("btnVibration", btnVibration);
    v("androidStoreLink", androidStoreLink);
    v("iosStoreLink", iosStoreLink);
    v("groupUrl", groupUrl);
    v("body", body);
    v("btnRate", btnRate);
    v("btnFacebookGroup", btnFacebookGroup);
    v("btnBack", btnBack);
}

void PopupSetting::OnCreate() {
    PopupBase::OnCreate();
    // Must run once per popup: a second listener on the same button would flip the flag twice per
    // press, on to off to on, so nothing would change.
    auto wireToggle = [this](const eng::Ref<eng::GameObject>& toggle, void (PopupSetting::*handler)()) {
        if (eng::GameObject* g = toggle.get())
            if (auto* b = g->GetComponent<eng::Button>())
                b->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    wireToggle(btnBgSound, &PopupSetting::ChangeBgSound);
    wireToggle(btnFxSound, &PopupSetting::ChangeFxSound);
    wireToggle(btnVibration, &PopupSetting::ChangeVibration);
    if (CustomButton* b = btnRate.get()) b->onClick.AddListener([this] { OnClickBtnRate(); });
    if (CustomButton* b = btnFacebookGroup.get())
        b->onClick.AddListener([this] { OnClickBtnFacebookGroup(); });
    if (CustomButton* b = btnBack.get()) b->onClick.AddListener([this] { OnClickBtnBack(); });
}

void PopupSetting::OnShowing() {
    UpdateContent();
}

void PopupSetting::UpdateContent() {
    ShowToggle(btnBgSound.get(), GameBase::BgSoundSetting());
    ShowToggle(btnFxSound.get(), GameBase::FxSoundSetting());
    ShowToggle(btnVibration.get(), GameBase::VibrationSetting());
}

void PopupSetting::OnShown() {
    eng::GameObject* dialog = body.get();
    if (!dialog) return;
    // Resetting to 0.9 first makes every showing grow again; OutBack overshoots 1 briefly before
    // settling there.
    dialog->transform().SetLocalScale({kPopInScale, kPopInScale, 1});
    eng::DOScale(dialog, 1.0f, kPopInSeconds)->SetEase(eng::Ease::OutBack);
}

void PopupSetting::OnHiding() {
    if (UiManager::Instance) ShowHome();
}

void PopupSetting::ChangeBgSound() {
    GameBase::SetBgSoundSetting(!GameBase::BgSoundSetting());
    UpdateContent();
    SoundManager* sound = SoundManager::Instance.get();
    eng::AudioSource* music = sound ? sound->musicSource.get() : nullptr;
    // By now the flag is stored and redrawn, so a missing player costs only the audible change.
    // Past this check sound is non-null too, since music came from it.
    if (!music) {
        eng::Log::Error("PopupSetting: no music player to switch");
        return;
    }
    if (GameBase::BgSoundSetting())
        music->Play();
    else
        sound->StopBackgroundSound();
}

void PopupSetting::ChangeFxSound() {
    GameBase::SetFxSoundSetting(!GameBase::FxSoundSetting());
    UpdateContent();
    // Switching on has nothing to start; only switching off must silence effects.
    if (GameBase::FxSoundSetting()) return;
    if (SoundManager* sound = SoundManager::Instance.get())
        sound->StopSoundFx();
    else
        eng::Log::Error("PopupSetting: no effect player to stop");
}

void PopupSetting::ChangeVibration() {
    GameBase::SetVibrationSetting(!GameBase::VibrationSetting());
    UpdateContent();
}

void PopupSetting::OnClickBtnRate() {
    OpenLink(androidStoreLink, "ERROR while rating this game: ");
}

void PopupSetting::OnClickBtnFacebookGroup() {
    OpenLink(groupUrl, "ERROR while open group: ");
}

void PopupSetting::OnClickBtnBack() {
    Hide();
    ShowHome();
}
