// A hint label placed in a level, whose wording is authored with the level. The wording lives in
// `content`; the label shows it from the moment the level is built, so the hint is on screen
// throughout the level. During play the component does nothing.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/render/TextRenderer.h"

class Tutorial : public eng::Component {
    ENG_COMPONENT(Tutorial)

    // The hint's wording.
    std::string content;
    // World-space label that shows it.
    eng::Ref<eng::TextRenderer> tutorialText;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // Puts `content` on the label.
    void ApplyContent();
};
