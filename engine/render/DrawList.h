// The renderer-neutral drawing interface. World renderers and UI graphics append geometry in
// screen pixels (origin top-left, y down); the render module sorts nothing here: commands are
// drawn in the order they were appended, so callers append in back-to-front order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

struct SDL_Renderer;

namespace eng {

class Texture;  // owned by the render module (an SDL texture)

// A region of a texture with a pivot, as authored in content (or generated at run time).
class Sprite : public Object {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect pixelRect;             // region inside the texture, in texture pixels
    Vec2 pivot{0.5f, 0.5f};     // normalised, (0,0) bottom-left
    float pixelsPerUnit = 100;  // world units = pixels / pixelsPerUnit
    Vec2 nativeSize() const { return {pixelRect.w, pixelRect.h}; }
};
template <>
struct AssetTraits<Sprite> {
    static constexpr const char* kind = "sprite";
    static std::shared_ptr<Sprite> Cast(const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<Sprite>(p);
    }
};

// A TrueType font face at any size (the render module rasterises per size on demand).
class Font;
template <>
struct AssetTraits<Font> {
    static constexpr const char* kind = "font";
    static std::shared_ptr<Font> Cast(const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<Font>(p);
    }
};

ENG_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
         LowerCenter, LowerRight)

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 Rotate(float degrees);  // counter-clockwise in a y-up frame
    Affine2 Inverse() const;               // identity for a singular map
};

struct Vertex {
    Vec2 pos;  // target pixels
    Color color;
    Vec2 uv;  // texture coordinates 0..1 (ignored without texture)
};

class DrawList {
public:
    // The general primitive: indexed triangles, optionally textured.
    void Triangles(const std::shared_ptr<Texture>& tex, const std::vector<Vertex>& verts,
                   const std::vector<int>& indices);

    // Helpers; each point is transformed by `m` (default identity) into target pixels. Filled
    // shapes and strokes get a one-pixel soft edge (axis-aligned rectangles stay crisp).
    void FillPolygon(const std::vector<Vec2>& points, Color color, const Affine2& m = {});  // simple polygon
    void FillCircle(Vec2 center, float radius, Color color, const Affine2& m = {}, int segments = 0);
    void FillEllipse(Vec2 center, Vec2 radii, Color color, const Affine2& m = {}, int segments = 0);
    void FillRect(Rect r, Color color, const Affine2& m = {});
    void FillRoundedRect(Rect r, float radius, Color color, const Affine2& m = {});
    // Radial or horizontal fill of a rect (progress bars, timers): `amount` in 0..1. Horizontal
    // fills from the left; radial sweeps clockwise (as seen with y down) from the top centre.
    void FillRectPartial(Rect r, float amount, bool horizontal, Color color, const Affine2& m = {});
    void Line(Vec2 a, Vec2 b, float thickness, Color color, const Affine2& m = {});
    void Polyline(const std::vector<Vec2>& pts, float thickness, Color color, const Affine2& m = {});
    // A band centred on the circle of `radius`, `thickness` wide (both in the space of `m`).
    void Ring(Vec2 center, float radius, float thickness, Color color, const Affine2& m = {});
    // An open strip along `pts` whose width and colour vary per point (trails); `widths` and
    // `colors` hold one entry per point, widths in the space of `m`.
    void Strip(const std::vector<Vec2>& pts, const std::vector<float>& widths,
               const std::vector<Color>& colors, const Affine2& m = {});
    // A closed outline along `pts` (shape outlines): the band runs from `inner` to `outer` along
    // the outward normal (negative `inner` reaches inside the shape), in the space of `m`.
    void Outline(const std::vector<Vec2>& pts, float inner, float outer, Color color, const Affine2& m = {});
    // A sprite into the unit-square-mapped quad: `m` maps (0,0)-(1,1) (y down) to target pixels.
    void SpriteQuad(const Sprite& s, Color tint, const Affine2& m);
    // Text laid out in `box` (in the space of `m`, y down) with the anchor's alignment. Lines are
    // split on '\n'; glyphs are rasterised at the pixel size `sizePx` takes on screen through `m`.
    // Nothing is drawn without a font.
    void Text(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8, Rect box,
              TextAnchor anchor, Color color, const Affine2& m = {});

    // Clip rectangle in target pixels (scroll views); nested clips intersect.
    void PushClip(Rect r);
    void PopClip();

    struct Command {
        std::shared_ptr<Texture> texture;
        std::vector<Vertex> verts;
        std::vector<int> indices;
        bool hasClip = false;
        Rect clip;
    };
    const std::vector<Command>& commands() const { return commands_; }
    void Clear() {
        commands_.clear();
        clips_.clear();
    }
    // Draws every command in order with SDL_RenderGeometry (alpha blended), then resets the clip.
    void Flush(SDL_Renderer* renderer) const;

    // Triangulates a simple polygon (either winding, concave allowed) by ear clipping: index
    // triples into `points`. A self-intersecting outline gets a fan for the part that will not clip.
    static std::vector<int> Triangulate(const std::vector<Vec2>& points);

private:
    Command& Target(const std::shared_ptr<Texture>& tex, size_t extraVerts);

    void WarnOnce(unsigned bit, const char* text) const;

    std::vector<Command> commands_;
    std::vector<Rect> clips_;
    mutable unsigned warned_ = 0;  // problems already reported by this list
};

// Text measuring for layout (implemented by the render module; 0 without a font).
Vec2 MeasureText(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8);

}  // namespace eng
