// A UI rectangle: a sprite, or a plain (optionally rounded) coloured rectangle without one.
//
// `Filled` images draw only part of the rectangle: Horizontal fills from the left (fillOrigin 0)
// or the right (1), Vertical from the bottom (0) or the top (1), Radial360 sweeps around the
// centre starting at the bottom (0), right (1), top (2) or left (3), clockwise unless
// `fillClockwise` is false. Rounded corners are kept for horizontal and vertical fills of an
// unturned image; radial fills and turned partial fills draw square corners.
#pragma once

#include <memory>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_ENUM(ImageType, Simple, Filled)
ENG_ENUM(FillMethod, Horizontal, Vertical, Radial360)

class Image : public Graphic {
    ENG_COMPONENT(Image)

    AssetRef<Sprite> sprite;
    ImageType imageType = ImageType::Simple;  // "type" names the component in content
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    bool preserveAspect = false;
    float cornerRadius = 0;  // reference pixels; plain rectangles only

    void Reflect(FieldVisitor& v) override {
        Graphic::Reflect(v);
        v("sprite", sprite);
        v("imageType", imageType);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("fillAmount", fillAmount);
        v("preserveAspect", preserveAspect);
        v("cornerRadius", cornerRadius);
    }

    void SetSprite(std::shared_ptr<Sprite> s) { sprite.Reset(s, s ? s->name : std::string()); }
    void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }
    // Sizes the rectangle (sizeDelta) to the sprite's pixel size; nothing without a sprite.
    void SetNativeSize();

    void DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) override;

private:
    Sprite* ResolveSprite();
    Runtime<std::string> failedSprite_;
};

}  // namespace eng
