/*
 * Places the group's children in a row by rewriting their anchors, size and position. Apply first
 * collects the children that take part, then measures them all, and only then positions them,
 * since the free space depends on the total width. Calling it repeatedly is expected, as the
 * canvas walk does so on each pass.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

// Horizontal and vertical placement factors of an alignment: 0 left/top, 0.5 centre, 1 right/bottom.
Vec2 AlignmentFactors(TextAnchor a) {
    // The value is read as row times three plus column: 5 is column 2, row 1, giving (1, 0.5),
    // right and vertically centred.
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

}  // namespace

void HorizontalLayoutGroup::Apply(const Rect& rect) {
    GameObject* g = gameObject();
    if (!g) return;
    std::vector<RectTransform*> kids;
    for (size_t i = 0; i < g->childCount(); ++i) {
        GameObject* c = g->child(i);
        if (!c->activeSelf() || c->IsPendingDestroy()) continue;
        if (auto* rt = c->GetComponent<RectTransform>()) kids.push_back(rt);
    }
    if (kids.empty()) return;
    const size_t n = kids.size();
    const float innerW = rect.w - padding.left - padding.right;
    const float innerH = rect.h - padding.top - padding.bottom;
    const float gaps = spacing * static_cast<float>(n - 1);
    // With 320 of inner width, spacing 10 and three children, the gaps take 20 and each share is
    // 100.
    const float share = std::max(0.0f, (innerW - gaps) / static_cast<float>(n));
    const Vec2 align = AlignmentFactors(childAlignment);

    std::vector<float> widths(n), heights(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        // The second loop collapses the anchors to a point, so on later passes the anchor term is
        // zero and the own size is just sizeDelta, which keeps the result stable.
        RectTransform* rt = kids[i];
        // The child's own size under its current anchors.
        float ownW = std::max(0.0f, (rt->anchorMax.x - rt->anchorMin.x) * rect.w + rt->sizeDelta.x);
        float ownH = std::max(0.0f, (rt->anchorMax.y - rt->anchorMin.y) * rect.h + rt->sizeDelta.y);
        widths[i] = childControlWidth && childForceExpandWidth ? share : ownW;
        heights[i] = childControlHeight && childForceExpandHeight ? std::max(0.0f, innerH) : ownH;
        total += widths[i];
    }
    const bool spread = childForceExpandWidth && !childControlWidth;
    const float spare = std::max(0.0f, innerW - gaps - total);
    // The leftover may be negative here: 340 of content in 300, centred, starts 20 before the
    // padding edge and overflows evenly on both sides.
    float x = padding.left + (childForceExpandWidth ? 0.0f : (innerW - gaps - total) * align.x);
    for (size_t i = 0; i < n; ++i) {
        RectTransform* rt = kids[i];
        // When spreading, spare width enlarges the slots, not the children, and each child is
        // aligned inside its slot.
        const float slot = widths[i] + (spread ? spare / static_cast<float>(n) : 0.0f);
        const float left = x + (slot - widths[i]) * align.x;
        const float top = padding.top + (innerH - heights[i]) * align.y;
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = {widths[i], heights[i]};
        // The position is that of the pivot, from the top-left anchor with y pointing up: left 20,
        // width 100 and pivot 0.5 give x 70; top 10 and height 40 give y -30.
        rt->anchoredPosition = {left + rt->pivot.x * widths[i], -(top + (1 - rt->pivot.y) * heights[i])};
        x += slot + spacing;
    }
}

}  // namespace eng
