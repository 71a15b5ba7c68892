// Draws a sprite at its object's placement, tinted by `color`. Its world size is the sprite's
// pixel size divided by its pixelsPerUnit, unless `size` gives a draw size in world units
// (a zero component keeps the native size). The sprite's pivot sits on the object's position.
#pragma once

#include "engine/render/Renderer.h"

namespace eng {

class SpriteRenderer : public Renderer {
    ENG_COMPONENT(SpriteRenderer)

    AssetRef<Sprite> sprite;
    bool flipX = false;
    bool flipY = false;
    Vec2 size{0, 0};

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("sprite", sprite);
        v("color", color);
        v("flipX", flipX);
        v("flipY", flipY);
        v("size", size);
    }

    // Drawn size in local units (before the object's scale); zero without a sprite.
    Vec2 DrawSize() const;
    void Draw(DrawList& list, const RenderContext& ctx) override;
    bool GetWorldBounds(Rect& out) const override;
};

}  // namespace eng
