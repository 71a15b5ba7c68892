// The notice a player gets when progress cannot be written (a full disk, a read-only folder, a
// lock held by another app): a small card that slides down from the top of the screen, stays a
// few seconds and fades away. It never takes touches, so play goes on under it.
//
// SaveNoticeModule watches the preference store and shows the card once per run, the first time
// saving fails, on the Canvas of the active scene (template "ToastSaveProblem"). The store keeps
// every change in memory and writes it as soon as it can, so the notice says so.
#pragma once

#include "engine/core/Component.h"

class SaveNoticeToast : public eng::Component {
    ENG_COMPONENT(SaveNoticeToast)

    // Seconds (real time) to slide in, to stay, and to fade out.
    float slideSeconds = 0.35f;
    float holdSeconds = 4.0f;
    float fadeSeconds = 0.4f;
    // Pixels above its place the card starts from.
    float slideDistance = 320;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;

    // The template the notice is made from.
    static constexpr const char* kTemplate = "ToastSaveProblem";
    // Shows the notice on the active scene's Canvas; nullptr when there is none to show it on.
    static eng::GameObject* Show();

private:
    float _age = 0;
    float _restY = 0;
};
