/*
 * Drives a popup's visibility through its object's active flag, with the overridable hooks called
 * on either side of each change. Show also fits the popup to a shared target rectangle, when there
 * is one, before the first hook runs.
 */
#include "ui/PopupBase.h"

#include "engine/core/GameObject.h"
#include "ui/UiManager.h"

void PopupBase::OnCreate() {
    if (*_activating) return;
    gameObject()->SetActive(false);
}

void PopupBase::Show() {
    Show(nullptr);
}

void PopupBase::Show(std::function<void()> callback) {
    if (callback) callbackWhenHide = std::move(callback);
    if (UiManager::Instance && UiManager::Instance->popupTargetPosition) {
        if (eng::RectTransform* own = GetComponent<eng::RectTransform>())
            CopyOffsets(*UiManager::Instance->popupTargetPosition, *own);
    }
    OnShowing();
    _activating = true;
    gameObject()->SetActive(true);
    _activating = false;
    OnShown();
}

void PopupBase::Hide() {
    // IsShown is still true in OnHiding and already false in OnHidden and the callback, so a
    // callback that shows this popup again is not undone here.
    OnHiding();
    gameObject()->SetActive(false);
    OnHidden();
    // Copied first: the callback may store a new one.
    if (auto callback = callbackWhenHide) callback();
}

bool PopupBase::IsShown() const {
    return gameObject()->activeSelf();
}

void PopupBase::CopyOffsets(const eng::RectTransform& source, eng::RectTransform& target) {
    // offsetMin = anchoredPosition - sizeDelta * pivot; offsetMax = anchoredPosition + sizeDelta * (1 -
    // pivot)
    const eng::Vec2 offsetMin{source.anchoredPosition.x - source.sizeDelta.x * source.pivot.x,
                              source.anchoredPosition.y - source.sizeDelta.y * source.pivot.y};
    const eng::Vec2 offsetMax{source.anchoredPosition.x + source.sizeDelta.x * (1 - source.pivot.x),
                              source.anchoredPosition.y + source.sizeDelta.y * (1 - source.pivot.y)};
    // Example: a source at (0, 0), size (100, 50), pivot (0.5, 0.5) has offsets (-50, -25) and
    // (50, 25); a target with pivot (0, 0) gets size (100, 50) and position (-50, -25).
    target.sizeDelta = {offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y};
    target.anchoredPosition = {offsetMin.x + target.sizeDelta.x * target.pivot.x,
                               offsetMin.y + target.sizeDelta.y * target.pivot.y};
}
