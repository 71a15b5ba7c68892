// The alpha handler of animation tracks: an Alpha track fades whatever draws its part.
//
// On the part's object: a CanvasGroup takes the value as its alpha (fading the whole subtree);
// otherwise every UI graphic (Image, Text) gets it as its colour's alpha, and every world
// renderer (SpriteRenderer, ShapeRenderer, TextRenderer …) as the alpha of its `color`.
// Outline colours keep their own alpha. A part with none of these is left as it is.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {
namespace {

void ApplyAnimationAlpha(GameObject* part, float alpha) {
    if (!part) return;
    if (CanvasGroup* group = part->GetComponent<CanvasGroup>()) {
        group->alpha = alpha;
        return;
    }
    for (Graphic* g : part->GetComponents<Graphic>())
        g->SetAlpha(alpha);
    for (Renderer* r : part->GetComponents<Renderer>())
        if (!r->ScreenSpace()) r->color.a = alpha;
}

const bool kAlphaApplierInstalled = [] {
    Animator::SetAlphaApplier(&ApplyAnimationAlpha);
    return true;
}();

}  // namespace
}  // namespace eng
