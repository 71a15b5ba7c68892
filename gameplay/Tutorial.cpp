/*
 * Copies the hint's wording to its label once, at creation; a later change to content shows only
 * after ApplyContent is called again.
 */
#include "gameplay/Tutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void Tutorial::Reflect(eng::FieldVisitor& v) {
    v("content", content);
    v("tutorialText", tutorialText);
}

void Tutorial::OnCreate() {
    ApplyContent();
}

void Tutorial::ApplyContent() {
    if (!tutorialText) {
        eng::Log::Error("Tutorial " + name() + " has no tutorialText label");
        return;
    }
    tutorialText->text = content;
}
