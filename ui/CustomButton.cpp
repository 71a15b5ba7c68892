/*
 * Layers sprite swaps, press scaling, a click sound and tap filtering over the engine's button.
 * OnStart records the resting scale and sprite that release and SetEnable later restore, and
 * OnEnable stamps the time that OnUiClick measures against. Press feedback is separate from the
 * click, so a tap that OnUiClick drops has still scaled the button and played its sound.
 */
#include "ui/CustomButton.h"

#include "core/SoundManager.h"
#include "core/SoundType.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

void CustomButton::Reflect(eng::FieldVisitor& v) {
    eng::Button::Reflect(v);
    v("imgNormal", imgNormal);
    v("imgDisable", imgDisable);
    v("imgPressed", imgPressed);
    v("fetchIcon", fetchIcon);
    v("scaleValue", scaleValue);
    v("customOnClickSound", customOnClickSound);
    v("oriScale", oriScale);
    v("_isInteractable", _isInteractable);
    v("isCityButton", isCityButton);
}

// Prefers the button's target graphic when that is an Image, else takes the Image on its own
// object; the result can be null, so callers check it.
eng::Image* CustomButton::TargetImage() const {
    if (auto* image = dynamic_cast<eng::Image*>(targetGraphic.get())) return image;
    return GetComponent<eng::Image>();
}

void CustomButton::OnStart() {
    eng::Button::OnStart();
    // Recorded before the early return below, so buttons with an authored normal sprite get it
    // too.
    oriScale = transform().localScale();
    if (imgNormal) return;
    eng::Image* image = TargetImage();
    if (!image) {
        eng::Log::Error("Error while GetComponent<Image>().sprite of: " + gameObject()->name());
        return;
    }
    imgNormal = image->sprite;
}

void CustomButton::OnEnable() {
    eng::Button::OnEnable();
    _shownAt = eng::Time::unscaledTime();
}

void CustomButton::OnUiClick(const eng::PointerEventData& e) {
    const double now = eng::Time::unscaledTime();
    // A clock that went back (a new world) holds nothing back.
    auto within = [now](double since, double seconds) {
        // The initial -1 means "not yet" and fails the first test. With a button shown at 10.0, a
        // tap at 10.3 is dropped and one at 10.5 passes.
        return since >= 0 && now >= since && now - since < seconds;
    };
    if (within(_shownAt, kSettleSeconds) || within(_lastTapAt, kRetapSeconds)) return;
    // Only accepted taps are stamped, so repeated tapping cannot prolong the wait.
    _lastTapAt = now;
    eng::Button::OnUiClick(e);
}

void CustomButton::ShowSprite(const eng::AssetRef<eng::Sprite>& sprite) {
    if (eng::Image* image = TargetImage()) image->sprite = sprite;
}

void CustomButton::OnUiPointerDown(const eng::PointerEventData& e) {
    eng::Button::OnUiPointerDown(e);
    if (isCityButton) return;
    transform().SetLocalScale(transform().localScale() * scaleValue);
    const SoundType sound =
        customOnClickSound == -1 ? SoundType::CLICK_ON_BUTTON : static_cast<SoundType>(customOnClickSound);
    if (SoundManager::Instance)
        SoundManager::Instance->PlayFxSound(sound);
    else
        eng::Log::Error("ERROR while PlayFxSound with name: " + SoundTypeName(sound) +
                        ": no SoundManager in the scene");
    if (IsInteractable() && imgPressed) ShowSprite(imgPressed);
}

void CustomButton::OnUiPointerUp(const eng::PointerEventData& e) {
    eng::Button::OnUiPointerUp(e);
    if (isCityButton) return;
    // Sets the recorded scale instead of dividing by scaleValue, so no rounding error builds up
    // over many presses.
    transform().SetLocalScale(oriScale);
    // A button disabled between press and release keeps its disabled sprite.
    if (IsInteractable() && imgNormal) ShowSprite(imgNormal);
}

void CustomButton::SetEnable() {
    SetInteractable(true);
    if (imgNormal) ShowSprite(imgNormal);
}

void CustomButton::SetDisable() {
    SetInteractable(false);
    if (imgDisable) ShowSprite(imgDisable);
}

void CustomButton::UpdateContent(bool isEnable, bool isVideoBtn) {
    if (isEnable)
        SetEnable();
    else
        SetDisable();
    if (isVideoBtn && fetchIcon) fetchIcon->SetActive(!isEnable);
}

void CustomButton::TestSetDisableButton() {
    SetDisable();
}
