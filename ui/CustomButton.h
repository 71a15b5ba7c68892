// The button of the whole UI: it grows while pressed, swaps between its normal, pressed and
// disabled sprites, plays a click sound, and doubles as a watch-video button whose waiting icon
// (`fetchIcon`) shows while no rewarded video is ready. The click action is the standard
// `onClick` event, bound per screen.
//
// Press and release scale the button and play the sound on a disabled button too (the player
// hears that the press landed); the sprite swaps only while it is interactable. City-screen
// buttons (`isCityButton`) neither scale nor sound.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class CustomButton : public eng::Button {
    ENG_COMPONENT(CustomButton)

    // Sprite when enabled and not pressed; when none is authored, the sprite the button shows on
    // its first frame is taken.
    eng::AssetRef<eng::Sprite> imgNormal;
    // Sprite when disabled; none keeps the current one.
    eng::AssetRef<eng::Sprite> imgDisable;
    // Sprite while pressed; none keeps the current one.
    eng::AssetRef<eng::Sprite> imgPressed;
    // Waiting icon of a video button.
    eng::Ref<eng::GameObject> fetchIcon;
    // Scale factor applied while pressed.
    float scaleValue = 1.1f;
    // SoundType value played on press; -1 plays CLICK_ON_BUTTON.
    int customOnClickSound = -1;
    // Local scale recorded on the first frame, restored on release.
    eng::Vec3 oriScale{1, 1, 1};
    // Kept for authoring; nothing reads it.
    bool _isInteractable = false;
    // City-screen buttons: no press scaling and no click sound.
    bool isCityButton = false;

    void Reflect(eng::FieldVisitor& v) override;

    // A finger's tap reaches a button only when the button has been on screen for
    // kSettleSeconds and no other button took a tap in the last kRetapSeconds: the second tap of a
    // quick double tap, or a tap landing where a button has just appeared (a popup popping in, a
    // panel uncovered by the first tap), would otherwise act on a screen the player has not seen.
    // Clicks from code (`Click()`, the headless runner's `click`) are not held back.
    static constexpr double kSettleSeconds = 0.5;
    static constexpr double kRetapSeconds = 0.25;

    void OnStart() override;
    void OnEnable() override;
    void OnUiClick(const eng::PointerEventData& e) override;
    void OnUiPointerDown(const eng::PointerEventData& e) override;
    void OnUiPointerUp(const eng::PointerEventData& e) override;

    void SetEnable();
    void SetDisable();
    // Enables or disables the button; a video button also shows `fetchIcon` exactly while it is
    // disabled.
    void UpdateContent(bool isEnable, bool isVideoBtn);
    // Same as SetDisable (a hook for authoring).
    void TestSetDisableButton();

private:
    // Real time at which this button last came on screen, and at which any button took a tap.
    double _shownAt = -1;
    static inline double _lastTapAt = -1;

    void ShowSprite(const eng::AssetRef<eng::Sprite>& sprite);
    eng::Image* TargetImage() const;
};
