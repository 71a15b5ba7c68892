// The loading screen of the first scene. From its first frame it fills the bar to 20 % over
// 0.5 s, then loads the gameplay scene beside itself, showing the progress each frame as
// "Loading... N%". When the scene is in, it becomes the active scene, the splash UI fades out
// over 1.5 s and the splash object is destroyed 1.5 s after that.
//
// The shown value is (loading progress / 0.9 + 0.2) clamped to 0..1, less 0.1 when above 0.1,
// in single precision: a load running from 0 to 0.9 shows 10 % to 90 %.
//
// While it shows, the splash takes every tap: the gameplay scene loads under it with its home
// screen already up, and a tap that went through would press Play (or a pin) unseen. On its first
// frame it lays an invisible full-screen raycast target (kInputCoverName) first under its UI; once
// its UI has faded out it lets taps through again (blocksRaycasts off) for the 1.5 s it waits to
// go. IsCovering() says whether a splash is taking the input now (UiManager also ignores the back
// key then).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/routine/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Splash : public eng::Component {
    ENG_COMPONENT(Splash)

    // The bar: its fill amount (0..1) is the shown progress.
    eng::Ref<eng::Image> loadingProgress;
    // The splash UI, faded out at the end.
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::Text> progressText;
    // The last value given to the bar.
    float _currentLoadingProgress = 0;
    std::string nextSceneToLoad = "GamePlay";

    // Fill reached by the opening tween, and its length.
    static constexpr float kOpeningFill = 0.2f;
    static constexpr float kOpeningSeconds = 0.5f;
    // Length of the fade of the splash UI, and the wait before the splash object goes.
    static constexpr float kFadeSeconds = 1.5f;
    static constexpr float kDestroyDelay = 1.5f;

    // Name of the invisible child that takes the taps while the splash shows.
    static constexpr const char* kInputCoverName = "InputCover";

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnDestroy() override;

    // A splash is on screen and takes the input.
    static bool IsCovering();

    // The bar value for a loading progress of the engine (0 to 0.9 while loading).
    static float DisplayedProgress(float loadingProgress);
    // The label for a bar value: "Loading... {floor(fill × 100)}%".
    static std::string ProgressLabel(float fill);

    // The scene load in progress, or none before it starts.
    const std::shared_ptr<eng::AsyncOperation>& loadOperation() const { return *operation_; }

private:
    void SetFill(float fill);
    void ShowLoadingProgress(float loadingProgress);
    eng::Routine LoadNextScene();
    void OnSceneLoaded();
    void FadeOut();
    void CoverInput();
    void UncoverInput();

    static inline eng::Ref<Splash> covering_;

    eng::Runtime<std::shared_ptr<eng::AsyncOperation>> operation_;
};
