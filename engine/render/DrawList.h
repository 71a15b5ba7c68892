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

namespace eng {

class Texture;  // owned by the render module (an SDL texture)

// A region of a texture with a pivot, as authored in content (or generated at run time).
class Sprite : public Object {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect pixelRect;            // region inside the texture, in texture pixels
    Vec2 pivot{0.5f, 0.5f};    // normalised, (0,0) bottom-left
    float pixelsPerUnit = 100; // world units = pixels / pixelsPerUnit
    Vec2 nativeSize() const { return {pixelRect.w, pixelRect.h}; }
};
template <>
struct AssetTraits<Sprite> {
    static constexpr const char* kind = "sprite";
    static std::shared_ptr<Sprite> Cast(const std::shared_ptr<void>& p) { return std::static_pointer_cast<Sprite>(p); }
};

// A TrueType font face at any size (the render module rasterises per size on demand).
class Font;
template <>
struct AssetTraits<Font> {
    static constexpr const char* kind = "font";
    static std::shared_ptr<Font> Cast(const std::shared_ptr<void>& p) { return std::static_pointer_cast<Font>(p); }
};

ENG_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
         LowerCenter, LowerRight)

// 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 Rotate(float degrees);  // counter-clockwise in a y-up frame
    Affine2 Inverse() const;
};

struct Vertex {
    Vec2 pos;       // target pixels
    Color color;
    Vec2 uv;        // texture coordinates 0..1 (ignored without texture)
};

class DrawList {
public:
    // The general primitive: indexed triangles, optionally textured.
    void Triangles(const std::shared_ptr<Texture>& tex, const std::vector<Vertex>& verts,
                   const std::vector<int>& indices);

    // Helpers; each point is transformed by `m` (default identity) into target pixels.
    void FillPolygon(const std::vector<Vec2>& points, Color color, const Affine2& m = {});  // simple polygon
    void FillCircle(Vec2 center, float radius, Color color, const Affine2& m = {}, int segments = 0);
    void FillEllipse(Vec2 center, Vec2 radii, Color color, const Affine2& m = {}, int segments = 0);
    void FillRect(Rect r, Color color, const Affine2& m = {});
    void FillRoundedRect(Rect r, float radius, Color color, const Affine2& m = {});
    // Radial or horizontal fill of a rect (progress bars, timers): `amount` in 0..1.
    void FillRectPartial(Rect r, float amount, bool horizontal, Color color, const Affine2& m = {});
    void Line(Vec2 a, Vec2 b, float thickness, Color color, const Affine2& m = {});
    void Polyline(const std::vector<Vec2>& pts, float thickness, Color color, const Affine2& m = {});
    void Ring(Vec2 center, float radius, float thickness, Color color, const Affine2& m = {});
    // A sprite into the unit-square-mapped quad: `m` maps (0,0)-(1,1) (y down) to target pixels.
    void SpriteQuad(const Sprite& s, Color tint, const Affine2& m);
    // Text laid out in `box` (in the space of `m`) with the anchor's alignment.
    void Text(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8, Rect box, TextAnchor anchor,
              Color color, const Affine2& m = {});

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

private:
    std::vector<Command> commands_;
    std::vector<Rect> clips_;
};

// Text measuring for layout (implemented by the render module; 0 without a font).
Vec2 MeasureText(const std::shared_ptr<Font>& font, float sizePx, const std::string& utf8);

}  // namespace eng
