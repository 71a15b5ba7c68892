// Keeps a pulled pin's art inside the level: the part of the pin that has slid into the block
// it is pulled into (a ceiling, a ledge, a side wall) or past the level's frame is not drawn.
// Level blocks are drawn under pins, so without this a pin pulled up through a ceiling shows
// over the sky and the in-game buttons above the level.
//
// `PinClip::Attach` puts the pin's object in a sorting group of its own (so its art is drawn
// as one unit) with two markers: `PinClipBegin` sorts before every part and narrows the clip
// rectangle to the allowed side of the cut, `PinClipEnd` sorts after every part and restores
// it. The cut is a line across the pull's main axis, fixed when the pin is first pulled.
#pragma once

#include "engine/render/Renderer.h"

class Pin;

namespace pinclip {

// The allowed side of the cut: world coordinate `axis` (0 = x, 1 = y) times `sign` stays at or
// below `limit`.
struct Cut {
    int axis = 1;
    float sign = 1;
    float limit = 0;
};

// The cut for a pin at rest that slides along `dir` (world, x-y): at the near face of the
// first solid block of its level that its centre line runs into, never behind the leading
// edge of the pin's art at rest (so a pin is never cut where it stands); without such a block
// at the far side of the level's frame walls. False when there is neither.
bool FindCut(const Pin& pin, eng::Vec3 dir, Cut& out);

// Clips the pin's art to `cut` from now on (again: moves the cut).
void Attach(Pin& pin, const Cut& cut);

// The screen rectangle of the allowed side as `ctx` maps the world, limited to a margin around the
// screen.
eng::Rect AllowedScreenRect(const Cut& cut, const eng::RenderContext& ctx);

}  // namespace pinclip

class PinClipBegin : public eng::Renderer {
    ENG_COMPONENT(PinClipBegin)

    pinclip::Cut cut;

    void Draw(eng::DrawList& list, const eng::RenderContext& ctx) override;
};

class PinClipEnd : public eng::Renderer {
    ENG_COMPONENT(PinClipEnd)

    void Draw(eng::DrawList& list, const eng::RenderContext& ctx) override;
};
