/*
 * Draws the decoration of level blocks and hazard zones from small vector shapes. LevelDecor
 * recognises a block's role by its fill colour and hands a Painter to the drawing function for
 * that role and theme, then gives the hazards their matching look. HazardArt builds its own pieces
 * and moves them from the game time, and ArtPulse varies one object's scale and alpha in the same
 * way. The drawing functions place pieces around the block's centre, with edges at plus and minus
 * half of w and h, and make the backing plate first because later pieces cover earlier ones.
 */
#include "gameplay/LevelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Layers.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Shape;
using eng::ShapeRenderer;
using eng::Vec2;

constexpr float kPi = 3.14159265f;

// Rounds each channel to 8 bits, so that colours can be compared as whole numbers without float
// noise; 0.5 becomes 128. Alpha is left out.
uint32_t Hex(const Color& c) {
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// A small deterministic scatter, so the same block always looks the same.
float Hash(float x, float y, int salt) {
    // The salt gives unrelated values for the same spot, for instance one for a speck's shift and
    // another for its size.
    const float v = std::sin(x * 12.9898f + y * 78.233f + static_cast<float>(salt) * 37.719f) * 43758.5453f;
    // Subtracting the floor, not truncating, keeps negative values in the range too: -0.3 becomes
    // 0.7.
    return v - std::floor(v);
}

// Pieces of one block's decoration, drawn in the order they are made, all just in front of the
// block on its own sorting layer and order.
class Painter {
public:
    Painter(GameObject* parent, const ShapeRenderer& base) : parent_(parent), base_(base) {}

    ShapeRenderer* Box(Vec2 centre, Vec2 size, uint32_t rgb, float alpha = 1, float corner = 0) {
        ShapeRenderer* s = Make("Piece", centre, corner > 0 ? Shape::RoundedRect : Shape::Rect);
        s->size = size;
        s->cornerRadius = corner;
        s->color = Color::RGB(rgb, alpha);
        return s;
    }
    ShapeRenderer* Dot(Vec2 centre, float diameter, uint32_t rgb, float alpha = 1) {
        ShapeRenderer* s = Make("Piece", centre, Shape::Circle);
        s->size = {diameter, diameter};
        s->color = Color::RGB(rgb, alpha);
        return s;
    }
    ShapeRenderer* Poly(std::vector<Vec2> points, uint32_t rgb, float alpha = 1) {
        // The piece sits at the parent's origin, so the points are plain block coordinates, as
        // they are for Stroke.
        ShapeRenderer* s = Make("Piece", {0, 0}, Shape::Polygon);
        s->points = std::move(points);
        s->color = Color::RGB(rgb, alpha);
        return s;
    }
    ShapeRenderer* Stroke(std::vector<Vec2> points, float width, uint32_t rgb, float alpha = 1) {
        ShapeRenderer* s = Make("Piece", {0, 0}, Shape::Line);
        s->points = std::move(points);
        s->thickness = width;
        s->color = Color::RGB(rgb, alpha);
        return s;
    }
    void Outline(ShapeRenderer* s, uint32_t rgb, float width) {
        s->outlineColor = Color::RGB(rgb);
        s->outlineWidth = width;
    }

private:
    ShapeRenderer* Make(const char* name, Vec2 centre, Shape shape) {
        GameObject* piece = GameObject::Create(name, parent_);
        piece->transform().SetLocalPosition({centre.x, centre.y, 0});
        auto* s = piece->AddComponent<ShapeRenderer>();
        s->shape = shape;
        // Copying the layer and order keeps the pieces sorted with their block against the rest of
        // the level.
        s->sortingLayer = base_.sortingLayer;
        s->sortingOrder = base_.sortingOrder;
        return s;
    }

    GameObject* parent_;
    // Held by reference, so the block's renderer must outlive the painter; the painters here are
    // locals that last for one build.
    const ShapeRenderer& base_;
};

// Spans of `length` cut into pieces about `step` long, centred on 0; each span is (centre, size).
std::vector<std::pair<float, float>> Spans(float length, float step, float offset = 0) {
    std::vector<std::pair<float, float>> out;
    const float half = length * 0.5f;
    // The first piece starts `offset` before the left edge and is cut there. Length 2 and step 0.8
    // give sizes 0.8, 0.8, 0.4; with offset 0.4 they are 0.4, 0.8, 0.8.
    for (float a = -half - offset; a < half; a += step) {
        const float lo = std::max(a, -half), hi = std::min(a + step, half);
        // Slivers of 0.02 or less are dropped, so callers do not draw hairline pieces at the ends.
        if (hi - lo > 0.02f) out.push_back({(lo + hi) * 0.5f, hi - lo});
    }
    return out;
}

// A pattern step grown so one block never takes more than about `budget` pieces.
float Budgeted(float step, float area, float pieceArea, float budget) {
    const float count = area / pieceArea;
    // The square root suits a grid, where the step counts in both directions. A 10 by 4 ground has
    // 40 / 0.3 = 133 specks against a budget of 24, so its step grows from 0.55 to about 1.3.
    // Patterns that run one way pass lengths in place of areas.
    return count > budget ? step * std::sqrt(count / budget) : step;
}

// Rows of spikes standing on the top edge of a box `w` wide whose top is at `top`.
void Spikes(Painter& p, float w, float top, float height, uint32_t fill, uint32_t shine) {
    // Taller spikes are also wider. For w 2 and height 0.3 the step is 0.24, which gives 8 spikes,
    // each stretched to 0.25 so that the row fills the width exactly.
    const float step = std::clamp(height * 0.8f, 0.14f, 0.3f);
    // However long the row, at most 60 spikes: wider ones on a very long block.
    const int count = std::clamp(static_cast<int>(w / step), 1, 60);
    const float width = w / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float x0 = -w * 0.5f + width * static_cast<float>(i);
        // The inset of 0.01 on both sides leaves a thin gap between neighbours.
        p.Poly({{x0 + 0.01f, top}, {x0 + width * 0.5f, top + height}, {x0 + width - 0.01f, top}}, fill);
        // A narrow bright sliver to the right of the centre line makes the spike look faceted.
        p.Poly({{x0 + width * 0.5f, top + height},
                {x0 + width * 0.5f + width * 0.14f, top + height * 0.35f},
                {x0 + width * 0.5f, top + height * 0.2f}},
               shine, 0.85f);
    }
}

// ---- the three themes, one function per role -----------------------------------------------

void TownGround(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0xA0703F, 1, 0.06f);
    // On a thin block the grass takes at most 45% of the height, so that some soil still shows: h
    // 0.3 gives 0.135.
    const float grass = std::min(0.22f, h * 0.45f);
    const float top = h * 0.5f;
    const float speck = Budgeted(0.55f, w * h, 0.3f, 24);
    // The specks stay below the grass. Their shift and size come from the grid position, so a
    // rebuilt block gets the same ones.
    for (float x = -w * 0.5f + 0.2f; x < w * 0.5f - 0.1f; x += speck)
        for (float y = -h * 0.5f + 0.12f; y < top - grass - 0.06f; y += speck)
            p.Dot({x + Hash(x, y, 1) * 0.2f, y + Hash(x, y, 2) * 0.1f}, 0.07f + Hash(x, y, 3) * 0.05f,
                  0x7A5230);
    p.Box({0, top - grass * 0.5f}, {w, grass}, 0x6CC04A, 1, 0.06f);
    p.Box({0, top - grass - 0.02f}, {w, 0.04f}, 0x3F8F2E, 0.7f);
    p.Box({0, top - 0.03f}, {w - 0.08f, 0.04f}, 0xB4EA7C);
    const float tuft = Budgeted(0.32f, w, 0.32f, 30);
    // The tufts rise above the block's top edge. They are drawings only: a piece gets no collider,
    // so the surface to stand on does not change.
    for (float x = -w * 0.5f + 0.12f; x < w * 0.5f - 0.08f; x += tuft) {
        const float tall = 0.07f + Hash(x, top, 4) * 0.06f;
        p.Poly({{x - 0.06f, top - 0.01f},
                {x - 0.03f, top + tall},
                {x, top - 0.01f},
                {x + 0.04f, top + tall * 0.8f},
                {x + 0.07f, top - 0.01f}},
               0x59AE3A);
    }
}

void TownWall(Painter& p, float w, float h) {
    // This plate is the mortar; it shows through the gaps left between the bricks.
    p.Box({0, 0}, {w, h}, 0xE6D3B8, 1, 0.05f);
    // The area of one brick is only roughly estimated here. Brick length follows from rowH below,
    // so bricks on a large wall grow in both directions and keep their shape.
    const float rowH = Budgeted(0.26f, w * h, 0.26f * 0.5f, 90);
    const float gap = 0.035f;
    int row = 0;
    for (float y = -h * 0.5f; y < h * 0.5f - 0.02f; y += rowH, ++row) {
        // The top row is cut to the height that is left, and the loop ends when that is too thin
        // to draw.
        const float hh = std::min(rowH, h * 0.5f - y) - gap;
        if (hh < 0.03f) break;
        const float cy = y + gap * 0.5f + hh * 0.5f;
        // Odd rows start half a brick earlier, so that the joints do not line up from row to row.
        for (const auto& [cx, bw] : Spans(w - gap, rowH * 2, (row % 2) ? rowH : 0)) {
            if (bw - gap < 0.04f) continue;
            const uint32_t tone = Hash(cx, cy, 5) < 0.35f ? 0xB24A30 : 0xC95B3C;
            p.Box({cx, cy}, {bw - gap, hh}, tone, 1, 0.025f);
        }
    }
    // A light left edge and a dark right edge suggest light from the left; the canyon and vault
    // walls do the same.
    p.Box({-w * 0.5f + 0.03f, 0}, {0.05f, h - 0.04f}, 0xFFFFFF, 0.18f);
    p.Box({w * 0.5f - 0.03f, 0}, {0.05f, h - 0.04f}, 0x000000, 0.18f);
}

void Planks(Painter& p, float w, float h, uint32_t wood, uint32_t seam, uint32_t light, uint32_t dark,
            bool rope) {
    p.Box({0, 0}, {w, h}, wood, 1, 0.06f);
    p.Box({0, h * 0.5f - 0.04f}, {w - 0.06f, 0.05f}, light);
    p.Box({0, -h * 0.5f + 0.04f}, {w - 0.06f, 0.06f}, dark, 0.8f);
    if (h > 0.3f) p.Box({0, 0}, {w - 0.06f, 0.025f}, seam, 0.6f);
    const float plank = Budgeted(1.1f, w, 1.1f, 12);
    // The first joint moves by up to 0.4 depending on the block's size, so ledges of different
    // sizes do not all break at the same distance from the end.
    for (const auto& [cx, len] : Spans(w, plank, Hash(w, h, 6) * 0.4f)) {
        const float x0 = cx - len * 0.5f, x1 = cx + len * 0.5f;
        // The first plank starts at the block's own edge, where a seam would look like a border.
        if (x0 > -w * 0.5f + 0.01f) p.Box({x0, 0}, {0.035f, h - 0.04f}, seam);
        p.Stroke({{x0 + len * 0.2f, h * 0.12f}, {x0 + len * 0.5f, h * 0.18f}, {x1 - len * 0.15f, h * 0.1f}},
                 0.02f, dark, 0.55f);
        if (rope) {
            // Slightly taller than the plank, so the rope seems to wrap around it.
            p.Box({x0 + 0.1f, 0}, {0.07f, h + 0.04f}, 0xE3C58A, 1, 0.02f);
            p.Box({x0 + 0.1f, 0}, {0.07f, 0.025f}, 0x9A7A44);
        } else {
            for (float side : {x0 + 0.1f, x1 - 0.1f}) {
                // The length is the same for both sides, so a plank shorter than 0.3 gets no nails
                // at all.
                if (len < 0.3f) break;
                ShapeRenderer* nail = p.Dot({side, h * 0.15f}, 0.07f, 0x5B5F66);
                p.Outline(nail, 0x2E3136, 0.015f);
                p.Dot({side - 0.01f, h * 0.15f + 0.012f}, 0.025f, 0xE4E8EE);
            }
        }
    }
}

void CanyonGround(Painter& p, float w, float h) {
    // A dark rim and deeper sand keep the ledges apart from the pale canyon sky.
    p.Box({0, 0}, {w + 0.06f, h + 0.06f}, 0x8A5228, 1, 0.08f);
    p.Box({0, 0}, {w, h}, 0xD4924E, 1, 0.06f);
    const float top = h * 0.5f;
    const float band = std::max(0.12f, h * 0.22f);
    int i = 0;
    // At most six stripes, and the height of each is capped so that it ends above the block's
    // bottom. For h 1 the band is 0.22 and the stripes lie at 0.236, 0.016, -0.204 and -0.424.
    for (float y = top - band * 1.2f; y > -h * 0.5f + 0.04f && i < 6; y -= band, ++i)
        p.Box({0, y}, {w - 0.04f, std::min(band * 0.45f, y + h * 0.5f)}, i % 2 ? 0xBE7A3C : 0xE4AE68, 0.9f);
    p.Box({0, top - 0.06f}, {w, 0.12f}, 0xF6D59C, 1, 0.05f);
    const float step = Budgeted(0.6f, w, 0.6f, 16);
    // Small stones resting on the top edge, with size and shape taken from one hashed width.
    for (float x = -w * 0.5f + 0.25f; x < w * 0.5f - 0.15f; x += step) {
        const float d = 0.06f + Hash(x, h, 7) * 0.06f;
        p.Poly({{x - d, top + 0.0f},
                {x - d * 0.3f, top + d * 0.7f},
                {x + d * 0.6f, top + d * 0.5f},
                {x + d, top}},
               0xB7763F);
    }
}

void CanyonWall(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0xC8703F, 1, 0.05f);
    const float band = Budgeted(0.34f, h, 0.34f, 40);
    int i = 0;
    for (float y = -h * 0.5f + band * 0.5f; y < h * 0.5f - 0.02f; y += band, ++i) {
        // Shifts each layer by up to 0.03 up or down, so that the strata look less regular.
        const float wob = (Hash(w, y, 8) - 0.5f) * 0.06f;
        const uint32_t tone = (i % 3 == 0) ? 0xE08E55 : (i % 3 == 1 ? 0xB45F33 : 0xD07A45);
        p.Box({0, y + wob}, {w - 0.04f, band * 0.5f}, tone, 0.95f);
    }
    // Weathered pits in the stone.
    const float pit = Budgeted(0.9f, w * h, 0.9f * 0.9f, 24);
    for (float y = -h * 0.5f + 0.35f; y < h * 0.5f - 0.2f; y += pit)
        for (float x = -w * 0.5f + 0.12f; x < w * 0.5f - 0.08f; x += pit) {
            const float d = 0.06f + Hash(x, y, 9) * 0.06f;
            // The swapped x and y give a shift unrelated to the pit's size, and the cap of 0.4 w
            // reduces it on narrow walls.
            p.Box({x + Hash(y, x, 12) * std::min(0.3f, w * 0.4f), y}, {d * 1.6f, d}, 0x8F4724, 0.55f,
                  d * 0.5f);
        }
    p.Box({-w * 0.5f + 0.03f, 0}, {0.05f, h - 0.04f}, 0xFFE2B8, 0.35f);
    p.Box({w * 0.5f - 0.03f, 0}, {0.05f, h - 0.04f}, 0x000000, 0.2f);
}

void Rivets(Painter& p, float x, float y) {
    ShapeRenderer* r = p.Dot({x, y}, 0.08f, 0xC9D3DE);
    // The outlined disc gets a small highlight towards the upper left, so it reads as a raised
    // head.
    p.Outline(r, 0x2B3440, 0.015f);
    p.Dot({x - 0.012f, y + 0.012f}, 0.028f, 0xFFFFFF, 0.9f);
}

void VaultGround(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0x48546A, 1, 0.06f);
    const float top = h * 0.5f;
    // Drawn only on blocks tall enough to leave room for it under the top plate, which is 0.16
    // high.
    if (h > 0.5f) p.Box({0, top - 0.19f}, {w - 0.06f, 0.05f}, 0x6A7890);
    p.Box({-w * 0.5f + 0.035f, -0.06f}, {0.04f, h - 0.2f}, 0x6A7890, 0.8f);
    p.Box({0, top - 0.08f}, {w, 0.16f}, 0x8A99AD, 1, 0.04f);
    const float tread = Budgeted(0.3f, w, 0.3f, 30);
    // Slanted marks that lie within the top plate, from 0.13 to 0.03 below the surface.
    for (float x = -w * 0.5f + 0.15f; x < w * 0.5f - 0.08f; x += tread)
        p.Poly(
            {{x - 0.08f, top - 0.13f}, {x - 0.02f, top - 0.13f}, {x + 0.06f, top - 0.03f}, {x, top - 0.03f}},
            0x5E6B7E);
    p.Box({0, top - 0.01f}, {w - 0.06f, 0.035f}, 0x5FF2E4);
    const float seam = Budgeted(1.4f, w, 1.4f, 10);
    for (const auto& [cx, len] : Spans(w, seam)) {
        const float x0 = cx - len * 0.5f;
        // The offset and the reduced height start the seam just under the top plate and end it
        // just above the bottom.
        if (x0 > -w * 0.5f + 0.01f) p.Box({x0, -0.08f}, {0.03f, h - 0.18f}, 0x232A36);
        // Rivets need room: on a low block or a short panel the two would crowd the plate or each
        // other.
        if (h > 0.35f && len > 0.4f) {
            Rivets(p, x0 + 0.14f, -h * 0.5f + 0.12f);
            Rivets(p, x0 + len - 0.14f, -h * 0.5f + 0.12f);
        }
    }
}

void VaultWall(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0x6B7A8F, 1, 0.05f);
    p.Box({-w * 0.5f + 0.035f, 0}, {0.05f, h - 0.04f}, 0xB9C6D6, 0.7f);
    p.Box({w * 0.5f - 0.035f, 0}, {0.05f, h - 0.04f}, 0x2B3440, 0.6f);
    const float panel = Budgeted(1.2f, h, 1.2f, 16);
    // The spans run along the height here, so each pair is a vertical centre and a panel height.
    for (const auto& [cy, len] : Spans(h, panel)) {
        const float y0 = cy - len * 0.5f;
        if (y0 > -h * 0.5f + 0.01f) p.Box({0, y0}, {w, 0.035f}, 0x2B3440);
        if (len < 0.3f) continue;
        for (float x : {-w * 0.5f + 0.12f, w * 0.5f - 0.12f}) {
            // A narrow wall has one column of rivets: the first pass draws it at x 0 and the
            // second stops here.
            if (w < 0.3f && x > 0) break;
            Rivets(p, w < 0.3f ? 0 : x, y0 + 0.12f);
            Rivets(p, w < 0.3f ? 0 : x, y0 + len - 0.12f);
        }
    }
}

void VaultLedge(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0x2E3A48, 1, 0.05f);
    const float slot = Budgeted(0.16f, w, 0.16f, 50);
    // Each slot fills 45% of its step, so the bars between slots stay slightly wider than the
    // slots. The minimum height keeps them visible on a thin ledge.
    for (float x = -w * 0.5f + 0.14f; x < w * 0.5f - 0.1f; x += slot)
        p.Box({x, -0.02f}, {slot * 0.45f, std::max(0.04f, h - 0.2f)}, 0x10161E, 1, 0.02f);
    // Drawn after the slots, so the bright walking edge is on top wherever they meet.
    p.Box({0, h * 0.5f - 0.045f}, {w, 0.09f}, 0xFFB23F, 1, 0.03f);
    p.Box({0, h * 0.5f - 0.02f}, {w - 0.06f, 0.025f}, 0xFFE2A0);
    p.Box({0, -h * 0.5f + 0.025f}, {w, 0.05f}, 0x000000, 0.35f);
    if (w > 0.5f) {
        Rivets(p, -w * 0.5f + 0.1f, -0.02f);
        Rivets(p, w * 0.5f - 0.1f, -0.02f);
    }
}

void Danger(Painter& p, float w, float h) {
    p.Box({0, 0}, {w, h}, 0x5A1E1E, 1, 0.05f);
    if (h <= 0.6f) {
        p.Box({0, -h * 0.15f}, {w - 0.06f, h * 0.5f}, 0xB23A2E, 0.8f, 0.04f);
        // In a shallow zone the spikes start just under the top edge and stand out above the
        // block; h 0.3 gives spikes 0.21 high.
        Spikes(p, w, h * 0.5f - 0.04f, std::min(0.3f, std::max(0.14f, h * 0.7f)), 0xD8DEE6, 0xFFFFFF);
        return;
    }
    // A deep pit: dark inside, a red glow rising from the bottom and tall spikes down there, so
    // it reads as a trap at a glance and not as a red block.
    p.Box({0, 0}, {w - 0.08f, h - 0.08f}, 0x240A0A, 1, 0.04f);
    // Three bands share the same floor and get lower and stronger: 0.55, 0.38 and 0.21 of the
    // height with alpha 0.25, 0.45 and 0.65. They overlap, so the glow is strongest at the bottom.
    for (int i = 0; i < 3; ++i) {
        const float band = h * (0.55f - 0.17f * static_cast<float>(i));
        p.Box({0, -h * 0.5f + band * 0.5f + 0.04f}, {w - 0.1f, band}, 0xE2452F,
              0.25f + 0.2f * static_cast<float>(i), 0.05f);
    }
    // These spikes stay inside the pit: for h 1 they are 0.38 high and end a little below the
    // middle.
    Spikes(p, w - 0.06f, -h * 0.5f + 0.03f, std::clamp(h * 0.38f, 0.3f, 0.6f), 0xD8DEE6, 0xFFFFFF);
}

}  // namespace

// ---- LevelDecor ----------------------------------------------------------------------------

BlockRole LevelDecor::RoleOf(const Color& fill) const {
    // A translucent fill is not treated as a block, even when its colour matches.
    if (fill.a < 0.99f) return BlockRole::None;
    const uint32_t hex = Hex(fill);
    // The first match wins, so if two palette colours are equal after rounding, the earlier role
    // is used.
    if (hex == Hex(groundColor)) return BlockRole::Ground;
    if (hex == Hex(wallColor)) return BlockRole::Wall;
    if (hex == Hex(ledgeColor)) return BlockRole::Ledge;
    if (hex == Hex(dangerColor)) return BlockRole::Danger;
    return BlockRole::None;
}

HazardLook LevelDecor::LookOf(ArtTheme theme) {
    switch (theme) {
        case ArtTheme::Town:
            return HazardLook::Spikes;
        case ArtTheme::Canyon:
            return HazardLook::Lava;
        case ArtTheme::Vault:
            return HazardLook::Acid;
    }
    // Reached only by a value outside the three themes.
    return HazardLook::Lava;
}

void LevelDecor::Decorate() {
    // A second call does nothing, so the theme and palette colours must be set before the first.
    if (*done_) return;
    done_ = true;
    // The search covers the whole level around this object, not just its own children; without a
    // parent it starts at the object itself.
    GameObject* level = gameObject()->parent() ? gameObject()->parent() : gameObject();
    const int ground = eng::Layers::NameToLayer("Ground");
    // Accepts an object whose components are a single ShapeRenderer and nothing else, so a shape
    // that carries further components is not taken for scenery.
    auto plainDrawing = [](GameObject* g) {
        return g->components().size() == 1 && dynamic_cast<ShapeRenderer*>(g->components()[0].get());
    };
    // Collect first: the decoration adds objects to the tree being walked.
    std::vector<std::pair<GameObject*, ShapeRenderer*>> blocks;
    level->Walk([&](GameObject* g) {
        const bool onGround = ground >= 0 && g->layer() == ground;
        // A plain drawing counts when it lies directly under the level or under an object on the
        // Ground layer, which covers blocks whose collider and picture are separate objects.
        const bool drawing = g->parent() && plainDrawing(g) &&
                             (g->parent() == level || (ground >= 0 && g->parent()->layer() == ground));
        if (!onGround && !drawing) return true;
        // A block that already has this child was decorated before, perhaps by another LevelDecor;
        // a second layer would be drawn over the first.
        if (g->FindChild("Decor")) return true;
        auto* shape = g->GetComponent<ShapeRenderer>();
        // The drawing functions fill a full rectangle from size.x and size.y, which would not fit
        // other shapes.
        if (!shape || (shape->shape != Shape::Rect && shape->shape != Shape::RoundedRect)) return true;
        if (RoleOf(shape->color) != BlockRole::None) blocks.push_back({g, shape});
        return true;
    });
    for (const auto& [block, shape] : blocks) {
        GameObject* decor = GameObject::Create("Decor", block);
        // Just in front of the block, behind anything nearer.
        decor->transform().SetLocalPosition({0, 0, -0.002f});
        Painter p(decor, *shape);
        const float w = shape->size.x, h = shape->size.y;
        // The colour is read again here; painting leaves the block's own renderer unchanged, so
        // the role is the same as when it was collected.
        switch (RoleOf(shape->color)) {
            case BlockRole::Ground:
                if (theme == ArtTheme::Town) TownGround(p, w, h);
                if (theme == ArtTheme::Canyon) CanyonGround(p, w, h);
                if (theme == ArtTheme::Vault) VaultGround(p, w, h);
                break;
            case BlockRole::Wall:
                if (theme == ArtTheme::Town) TownWall(p, w, h);
                if (theme == ArtTheme::Canyon) CanyonWall(p, w, h);
                if (theme == ArtTheme::Vault) VaultWall(p, w, h);
                break;
            case BlockRole::Ledge: {
                // Planks run along the ledge's long side.
                const bool upright = h > w * 1.5f;
                GameObject* along = decor;
                if (upright) {
                    along = GameObject::Create("Along", decor);
                    // After the quarter turn the local x axis runs up the ledge, so width and
                    // height are swapped below: a ledge 0.4 wide and 2 high is drawn as a plank 2
                    // long and 0.4 high.
                    along->transform().SetLocalEulerAngles({0, 0, 90});
                }
                Painter pa(along, *shape);
                const float lw = upright ? h : w, lh = upright ? w : h;
                if (theme == ArtTheme::Town)
                    Planks(pa, lw, lh, 0xC98A4B, 0x6B4423, 0xE8B27A, 0x8A5A2E, false);
                if (theme == ArtTheme::Canyon)
                    Planks(pa, lw, lh, 0x8E5A36, 0x4A2B17, 0xB57A4E, 0x5C3820, true);
                if (theme == ArtTheme::Vault) VaultLedge(pa, lw, lh);
                break;
            }
            case BlockRole::Danger:
                Danger(p, w, h);
                break;
            case BlockRole::None:
                break;
        }
    }
    // Inactive hazards are included, so one that is switched on later already has the right look.
    for (HazardArt* hazard : level->GetComponentsInChildren<HazardArt>(true)) {
        hazard->look = LookOf(theme);
        // A hazard that is already built shows its old look and must be rebuilt; the others read
        // the new look when their first update builds them.
        if (hazard->built()) hazard->Build();
    }
}

// ---- HazardArt -----------------------------------------------------------------------------

void HazardArt::Build() {
    // Build can run again after a change of look. The old art is hidden first, so it cannot show
    // beside the new one even if its removal takes effect later.
    if (*art_) {
        (*art_)->SetActive(false);
        eng::Destroy(*art_);
    }
    // The bubbles and the three pointers refer to pieces of the old art. They are cleared before
    // the early return below, so that OnUpdate finds nothing stale to move.
    bubbles_->clear();
    glow_ = nullptr;
    surface_ = nullptr;
    crest_ = nullptr;
    // Set before the renderer is looked up, so that an object without one is not built again every
    // frame.
    built_ = true;
    auto* base = GetComponent<ShapeRenderer>();
    if (!base) return;
    const float w = base->size.x, h = base->size.y;
    // The animation works from this copy; a later change of the base shape's size needs another
    // Build.
    size_ = Vec2{w, h};
    GameObject* art = GameObject::Create("Art", gameObject());
    art->transform().SetLocalPosition({0, 0, -0.002f});
    art_ = art;
    Painter p(art, *base);
    auto mover = [](ShapeRenderer* s, float phase) {
        const eng::Vec3 at = s->transform().localPosition();
        return Mover{&s->transform(), s, {at.x, at.y}, phase};
    };
    switch (look) {
        case HazardLook::Spikes: {
            p.Box({0, 0}, {w, h}, 0x2A0C0C, 1, 0.05f);
            glow_ = p.Box({0, -h * 0.2f}, {w - 0.04f, h * 0.5f}, 0xFF4A2E, 0.55f, 0.05f);
            // The spikes start near the floor and are nearly as tall as the zone, but at least
            // 0.22, so in a very low zone they stand out above it.
            Spikes(p, w, -h * 0.5f + 0.04f, std::max(0.22f, h * 0.95f), 0xE4E9F0, 0xFFFFFF);
            break;
        }
        case HazardLook::Lava:
        case HazardLook::Acid: {
            const bool lava = look == HazardLook::Lava;
            const uint32_t deep = lava ? 0xD8401A : 0x2E9E4A, body = lava ? 0xFF7A1F : 0x56E05E,
                           crest = lava ? 0xFFC247 : 0xB8FF8A, bubble = lava ? 0xFFE07A : 0xE4FFD0;
            p.Box({0, 0}, {w, h}, deep, 1, 0.05f);
            // Made empty to fix its place in the drawing order, under the glow and crest;
            // ShapeLiquid fills in the points below.
            surface_ = p.Poly({}, body);
            glow_ = p.Box({0, -h * 0.02f}, {w - 0.14f, std::max(0.05f, h * 0.16f)}, crest, 0.7f, 0.03f);
            crest_ = p.Stroke({}, 0.035f, crest);
            ShapeLiquid(0);
            // Width 2 gives 5 bubbles, each in the middle of its share of the width, so the first
            // lies at x -0.8.
            const int count = std::clamp(static_cast<int>(w / 0.35f), 2, 12);
            for (int i = 0; i < count; ++i) {
                const float x = -w * 0.5f + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
                ShapeRenderer* b = p.Dot({x, -h * 0.3f}, 0.04f + Hash(x, h, 10) * 0.04f, bubble, 0.9f);
                // The hashed phase starts each bubble at its own point of the rise; without it
                // they would climb as one row.
                bubbles_->push_back(mover(b, Hash(x, w, 11)));
            }
            break;
        }
    }
}

void HazardArt::ShapeLiquid(float t) {
    // The Spikes look has neither piece, so it leaves here.
    if (!*surface_ || !*crest_) return;
    // A rolling surface: two waves of different length running across the zone.
    const Vec2 size = *size_;
    const float top = size.y * 0.5f - 0.05f, floor = -size.y * 0.2f;
    // About one point every 0.08, with at least 8 for a smooth narrow zone and at most 48 to limit
    // the work done each frame.
    const int steps = std::clamp(static_cast<int>(size.x / 0.08f), 8, 48);
    std::vector<Vec2> crest;
    for (int i = 0; i <= steps; ++i) {
        const float x = -size.x * 0.5f + size.x * static_cast<float>(i) / static_cast<float>(steps);
        // The waves run in opposite directions and together add at most 0.04, so the crest stays
        // below the zone's upper edge.
        const float y =
            top - 0.035f + 0.025f * std::sin(x * 9.0f + t * 3.0f) + 0.015f * std::sin(x * 23.0f - t * 4.3f);
        crest.push_back({x, y});
    }
    std::vector<Vec2> body = crest;
    // Closes the outline from the crest's right end down and back along the floor; with the two
    // corners swapped, the polygon would cross itself.
    body.push_back({size.x * 0.5f, floor});
    body.push_back({-size.x * 0.5f, floor});
    (*surface_)->points = std::move(body);
    (*crest_)->points = std::move(crest);
}

void HazardArt::OnUpdate() {
    // The first update builds the art, so a look that was set before it needs no rebuild.
    if (!*built_) Build();
    const float t = static_cast<float>(eng::Time::time());
    const Vec2 size = *size_;
    // Two sines of different speed make the flicker irregular. The alpha stays between 0.45 and
    // 0.95 and replaces the value given at build time.
    if (*glow_) (*glow_)->color.a = 0.7f + 0.25f * std::sin(t * 7.0f) * std::sin(t * 2.3f + 1.0f);
    ShapeLiquid(t);
    for (Mover& m : *bubbles_) {
        // Each bubble rises from the depth to the surface, swells and pops, then starts again.
        const float life = std::fmod(t * 0.6f + m.phase, 1.0f);
        // Rises from 0.35 of the height below the centre to 0.45 above it, near the liquid's
        // surface.
        const float y = -size.y * 0.35f + life * size.y * 0.8f;
        m.transform->SetLocalPosition({m.home.x + 0.04f * std::sin(t * 3 + m.phase * 6), y, 0});
        const float swell = 0.6f + life * 0.6f;
        m.transform->SetLocalScale({swell, swell, 1});
        // Fades out over the last 15% of the rise: life 0.94 gives 0.4. The alpha is back at 0.9
        // when the bubble restarts at the bottom.
        m.shape->color.a = life > 0.85f ? (1 - life) / 0.15f : 0.9f;
    }
}

// ---- ArtPulse ------------------------------------------------------------------------------

void ArtPulse::OnStart() {
    // The resting scale and alpha are taken once, and each frame multiplies these and not the
    // current values, so the pulse does not drift.
    baseScale_ = transform().localScale();
    shape_ = GetComponent<ShapeRenderer>();
    baseAlpha_ = *shape_ ? (*shape_)->color.a : 1.0f;
}

void ArtPulse::OnUpdate() {
    // Also avoids the division by zero below; the object then keeps its present scale and alpha.
    if (period <= 0) return;
    const float t = static_cast<float>(eng::Time::time());
    // Runs from 0 to 1 and back once per period; `phase` is a fraction of a period, so 0.5 puts
    // two objects in opposition.
    const float wave = 0.5f + 0.5f * std::sin((t / period + phase) * 2 * kPi);
    // Swings evenly around the resting size: a scaleAmount of 0.1 gives 0.9 to 1.1.
    const float grow = 1 + scaleAmount * (wave - 0.5f) * 2;
    const eng::Vec3 s = *baseScale_;
    transform().SetLocalScale({s.x * grow, s.y * grow, s.z});
    // The alpha only goes down from its resting value and is full at the largest size: 0.8 with an
    // alphaAmount of 0.5 moves between 0.4 and 0.8.
    if (*shape_) (*shape_)->color.a = *baseAlpha_ * (1 - alphaAmount * (1 - wave));
}
