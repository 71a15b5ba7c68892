// A UI text label laid out in its rectangle.
//
// `fontSize` is in reference pixels (it scales with the canvas). With `bestFit` the size shrinks
// (down to `minFontSize`) until the text fits the rectangle. The font is the "font" asset named
// by `font` ("default" unless set); a font that cannot be loaded is reported once and the text
// is not drawn. Texts are not raycast targets by default, so labels never take a press away
// from the button or the scene below them.
#pragma once

#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Text : public Graphic {
    ENG_COMPONENT(Text)

    Text() { raycastTarget = false; }

    std::string text;
    AssetRef<Font> font{nullptr, "default"};
    float fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;
    float minFontSize = 10;

    void Reflect(FieldVisitor& v) override {
        Graphic::Reflect(v);
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("bestFit", bestFit);
        v("minFontSize", minFontSize);
    }

    void SetText(std::string t) { text = std::move(t); }
    // The font size used for drawing (after best fit), reference pixels.
    float EffectiveFontSize(Vec2 boxSize);

    void DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) override;

private:
    const std::shared_ptr<Font>& ResolveFont();
    Runtime<std::string> failedFont_;
};

}  // namespace eng
