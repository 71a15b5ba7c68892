// Text in the world: `fontSize` is the font size (em height) in world units; the text is laid out around
// the object's position by `alignment` (MiddleCenter: centred on it; UpperLeft: its top-left
// corner on it). With outlineWidth > 0 (world units) the glyphs get an outline of outlineColor.
#pragma once

#include <string>

#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

namespace eng {

class TextRenderer : public Renderer {
    ENG_COMPONENT(TextRenderer)

    std::string text;
    AssetRef<Font> font;  // the default font when unset
    float fontSize = 0.5f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Color outlineColor = Color::Black();
    float outlineWidth = 0;

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("color", color);
        v("alignment", alignment);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
    }

    // Size of the text block in world units.
    Vec2 TextSize() const;
    void Draw(DrawList& list, const RenderContext& ctx) override;

private:
    std::shared_ptr<Font> UsedFont() const;
};

}  // namespace eng
