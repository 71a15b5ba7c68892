/*
 * Runs the loading screen as a chain: OnStart lays the input cover and starts the opening tween,
 * the tween's completion starts LoadNextScene, and that routine polls the load once a frame before
 * calling FadeOut. Making the new scene active takes a separate path, through the load's
 * completion callback. The static covering_ is shared by every splash and names the last one to
 * lay a cover, so a splash clears it only while it still names itself.
 */
#include "core/Splash.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/RectTransform.h"

void Splash::Reflect(eng::FieldVisitor& v) {
    v("loadingProgress", loadingProgress);
    v("canvasGroup", canvasGroup);
    v("progressText", progressText);
    v("nextSceneToLoad", nextSceneToLoad);
}

float Splash::DisplayedProgress(float loadingProgress) {
    // The 0.1 comes off after the clamp, so the result tops out at 0.9. A progress of 0.45 gives
    // 0.5 + 0.2 = 0.7, shown as 0.6; from 0.72 on the sum is clamped to 1 and the bar stays at
    // 0.9.
    float p = loadingProgress / 0.9f + 0.2f;
    p = std::clamp(p, 0.0f, 1.0f);
    if (p > 0.1f) p -= 0.1f;
    return p;
}

std::string Splash::ProgressLabel(float fill) {
    const float percent = fill * 100.0f;
    return "Loading... " + std::to_string(static_cast<int>(std::floor(percent))) + "%";
}

void Splash::SetFill(float fill) {
    if (eng::Image* bar = loadingProgress.get()) bar->SetFillAmount(fill);
}

bool Splash::IsCovering() {
    return static_cast<bool>(covering_);
}

void Splash::CoverInput() {
    eng::GameObject* cover = eng::GameObject::Create(kInputCoverName, gameObject());
    cover->SetSiblingIndex(0);  // under the splash's own art
    auto* rect = cover->AddComponent<eng::RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* image = cover->AddComponent<eng::Image>();
    image->SetColor(eng::Color::Clear());
    image->raycastTarget = true;  // hit whatever its alpha
    covering_ = this;
}

void Splash::UncoverInput() {
    // The cover is switched off separately from the group, so taps get through even when no canvas
    // group is assigned.
    if (eng::CanvasGroup* group = canvasGroup.get()) group->blocksRaycasts = false;
    if (eng::GameObject* cover = gameObject()->FindChild(kInputCoverName))
        if (auto* image = cover->GetComponent<eng::Image>()) image->raycastTarget = false;
    if (covering_.get() == this) covering_ = nullptr;
}

void Splash::OnDestroy() {
    if (covering_.get() == this) covering_ = nullptr;
}

void Splash::OnStart() {
    CoverInput();
    if (!loadingProgress) eng::Log::Error("Splash on '" + name() + "': no loading bar (loadingProgress)");
    if (!progressText) eng::Log::Error("Splash on '" + name() + "': no progress label (progressText)");
    if (!canvasGroup) eng::Log::Error("Splash on '" + name() + "': no canvas group to fade (canvasGroup)");
    SetFill(0);
    // The tween belongs to the splash itself, so it runs even without a bar to show it.
    auto fill = std::make_shared<float>(0.0f);
    // The value lives in a shared float held by both closures: the bar may be absent, and a plain
    // local would be gone once OnStart returns.
    eng::TweenFloat(
        this, [fill] { return *fill; },
        [this, fill](float f) {
            *fill = f;
            SetFill(f);
        },
        kOpeningFill, kOpeningSeconds)
        ->SetEase(eng::Ease::Linear)
        .OnComplete([this] { eng::StartRoutine(this, LoadNextScene()); });
}

void Splash::ShowLoadingProgress(float loadingProgress) {
    const float p = DisplayedProgress(loadingProgress);
    _currentLoadingProgress = p;
    // Comes before the label, which reads the fill back from the bar.
    SetFill(p);
    // The label shows the bar's own value (clamped like the bar) when there is a bar.
    const float fill = this->loadingProgress ? this->loadingProgress->fillAmount : p;
    if (progressText) progressText->SetText(ProgressLabel(fill));
}

eng::Routine Splash::LoadNextScene() {
    *operation_ = eng::SceneManager::LoadSceneAsync(nextSceneToLoad, eng::LoadSceneMode::Additive);
    // This copy keeps the operation alive while the routine is suspended.
    std::shared_ptr<eng::AsyncOperation> op = *operation_;
    // The new scene becomes the active one as soon as it is in, before its objects' first frame.
    eng::Ref<Splash> self(this);
    // The load may finish after the splash is gone, so the callback goes through a Ref and then
    // does nothing.
    op->OnCompleted([self] {
        if (Splash* s = self.get()) s->OnSceneLoaded();
    });
    while (!op->isDone()) {
        ShowLoadingProgress(op->progress());
        co_await eng::NextFrame();
    }
    FadeOut();
}

void Splash::OnSceneLoaded() {
    eng::Scene* scene = eng::SceneManager::GetSceneByName(nextSceneToLoad);
    if (!scene || !eng::SceneManager::SetActiveScene(scene))
        eng::Log::Error("Splash: scene '" + nextSceneToLoad + "' did not load, so it cannot be made active");
}

void Splash::FadeOut() {
    auto destroyLater = [this] {
        UncoverInput();  // faded out: the game under it takes the taps from now on
        eng::Destroy(gameObject(), kDestroyDelay);
    };
    eng::CanvasGroup* group = canvasGroup.get();
    // With nothing to fade, taps are let through and the destroy delay starts at once.
    if (!group) {
        destroyLater();
        return;
    }
    eng::TweenFloat(
        group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, kFadeSeconds)
        ->SetLink(*this)
        .OnComplete(destroyLater);
}
