// Sprites from content files and sprites made at run time.
//
// A sprite asset NAME is content/sprites/NAME.png, with an optional sidecar
// content/sprites/NAME.json:
//   {"pivot": [0.5, 0], "pixelsPerUnit": 64, "rect": [0, 0, 32, 48]}
// `rect` is a region of the image in pixels, x/y from its top-left corner (default: the whole
// image); `pivot` is normalised with (0,0) at the region's bottom-left (default the centre);
// `pixelsPerUnit` defaults to 100.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

struct SDL_Surface;

namespace eng {

// The "sprite" asset loader; nullptr with `error` set for a missing or broken image or sidecar.
std::shared_ptr<Sprite> LoadSprite(const std::string& name, std::string* error = nullptr);

// A sprite covering a copy of the whole surface (the caller keeps `surface`).
std::shared_ptr<Sprite> MakeSprite(SDL_Surface* surface, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f},
                                   const std::string& name = {});
// A sprite over a region of an existing texture (atlases); `rect` in texture pixels, top-left origin.
std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<Texture> texture, Rect rect, float pixelsPerUnit = 100,
                                   Vec2 pivot = {0.5f, 0.5f}, const std::string& name = {});
// A w×h sprite of one colour (placeholders, test art).
std::shared_ptr<Sprite> MakeSolidSprite(int w, int h, Color color, float pixelsPerUnit = 100,
                                        const std::string& name = {});

// What a sprite that cannot be loaded draws instead: a 64×64 magenta and black checkerboard that
// no one mistakes for finished art, named after the missing sprite.
std::shared_ptr<Sprite> MakePlaceholderSprite(const std::string& name);

}  // namespace eng
