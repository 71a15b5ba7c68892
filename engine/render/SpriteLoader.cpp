/*
 * Builds sprites from image files, surfaces, existing textures or a single colour. Loading by name
 * decodes the image, copies it into a texture, takes the whole image as the region and then lets
 * the sidecar override pivot, scale and region. The run-time makers all end in the MakeSprite
 * overload that takes a texture. Failure is a null pointer, and LoadSprite can also hand back the
 * reason.
 */
#include "engine/render/SpriteLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/ContentPaths.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

void EnsureImage() {
    // A function-local static is initialised once, so IMG_Init runs on the first load and not on
    // later ones.
    static const bool started = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    (void)started;
}

// Accepts only an array of exactly `count` numbers. When a later element is not a number, `out`
// already holds the earlier ones, so use it only after a true result.
bool ReadNumbers(const nlohmann::json& j, size_t count, float* out) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// Applies the sidecar's settings to `s`; false with `error` set when it is malformed.
bool ApplySidecar(const std::string& path, Sprite& s, std::string& error) {
    std::ifstream in(path);
    // With exceptions turned off, broken text gives a discarded value instead of a throw. A file
    // that could not be opened reads as empty input and ends the same way.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "'" + path + "' is not a JSON object";
        return false;
    }
    // An absent key leaves the sprite's value as it was. Settings are written one by one, so a bad
    // later key returns false with earlier ones already applied; LoadSprite then drops the whole
    // sprite.
    if (auto it = j.find("pivot"); it != j.end()) {
        float p[2];
        if (!ReadNumbers(*it, 2, p)) {
            error = "'" + path + "': \"pivot\" must be [x, y]";
            return false;
        }
        s.pivot = {p[0], p[1]};
    }
    if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
        // Pixel sizes are divided by this value, so zero and negative numbers are refused.
        if (!it->is_number() || !(it->get<float>() > 0)) {
            error = "'" + path + "': \"pixelsPerUnit\" must be a number above 0";
            return false;
        }
        s.pixelsPerUnit = it->get<float>();
    }
    if (auto it = j.find("rect"); it != j.end()) {
        float r[4];
        if (!ReadNumbers(*it, 4, r)) {
            error = "'" + path + "': \"rect\" must be [x, y, w, h]";
            return false;
        }
        const float W = static_cast<float>(s.texture->width()), H = static_cast<float>(s.texture->height());
        // The region needs a positive area and may touch the image's edge. In an image 64 wide, x
        // 32 with w 32 passes because 64 is not above 64, while w 33 fails.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > W || r[1] + r[3] > H) {
            error = "'" + path + "': \"rect\" lies outside the " + std::to_string(s.texture->width()) + "x" +
                    std::to_string(s.texture->height()) + " image";
            return false;
        }
        s.pixelRect = {r[0], r[1], r[2], r[3]};
    }
    return true;
}

}  // namespace

std::shared_ptr<Sprite> LoadSprite(const std::string& name, std::string* error) {
    // Puts the sprite's name before the reason and yields the null result, so each early exit is a
    // single return. A null `error` is allowed.
    auto fail = [&](const std::string& text) -> std::shared_ptr<Sprite> {
        if (error) *error = "sprite '" + name + "': " + text;
        return nullptr;
    };
    const std::string rel = "sprites/" + name + ".png";
    // An empty name skips the search and ends in the same missing-file error.
    const std::string path = name.empty() ? std::string() : ContentPaths::Find(rel);
    if (path.empty()) return fail("no file " + rel + " in the content folders");
    EnsureImage();
    SDL_Surface* img = IMG_Load(path.c_str());
    if (!img) return fail("cannot read '" + path + "': " + IMG_GetError());
    auto tex = Texture::FromSurface(img);
    // FromSurface made its own copy, so the decoded image is released here, before the check,
    // whether or not the conversion worked.
    SDL_FreeSurface(img);
    if (!tex) return fail("cannot convert '" + path + "'");
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = std::move(tex);
    s->pixelRect = {0, 0, static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height())};
    // The texture must be set by now, because the sidecar's rect is checked against its size.
    // Having no sidecar is normal, but a malformed one fails the load.
    const std::string sidecar = ContentPaths::Find("sprites/" + name + ".json");
    std::string err;
    if (!sidecar.empty() && !ApplySidecar(sidecar, *s, err)) return fail(err);
    return s;
}

std::shared_ptr<Sprite> MakeSprite(SDL_Surface* surface, float pixelsPerUnit, Vec2 pivot,
                                   const std::string& name) {
    auto tex = Texture::FromSurface(surface);
    if (!tex) return nullptr;
    // The size is read first because the call below moves `tex` away.
    Rect all{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    return MakeSprite(std::move(tex), all, pixelsPerUnit, pivot, name);
}

// `rect` is stored as given, so keeping it inside the texture is up to the caller.
std::shared_ptr<Sprite> MakeSprite(std::shared_ptr<Texture> texture, Rect rect, float pixelsPerUnit,
                                   Vec2 pivot, const std::string& name) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = std::move(texture);
    s->pixelRect = rect;
    s->pivot = pivot;
    // Zero, negative and NaN all fail the comparison and become 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return s;
}

std::shared_ptr<Sprite> MakeSolidSprite(int w, int h, Color color, float pixelsPerUnit,
                                        const std::string& name) {
    // Sizes below 1 are raised to 1, so a width of 0 still gives a sprite one pixel wide.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Clamps, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1 becomes 255.5,
    // cut to 255.
    auto byte = [](float f) { return static_cast<Uint8>(Clamp01(f) * 255.0f + 0.5f); };
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, byte(color.r), byte(color.g), byte(color.b), byte(color.a)));
    // The surface is already RGBA32, so the texture takes it over without a copy, and it must not
    // be freed here.
    auto tex = std::make_shared<Texture>(s);
    Rect all{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    return MakeSprite(std::move(tex), all, pixelsPerUnit, {0.5f, 0.5f}, name);
}

std::shared_ptr<Sprite> MakePlaceholderSprite(const std::string& name) {
    constexpr int kSize = 64, kCell = 16;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(surface->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(surface->format, 20, 20, 20, 255);
    for (int y = 0; y < kSize; y += kCell)
        for (int x = 0; x < kSize; x += kCell) {
            SDL_Rect cell{x, y, kCell, kCell};
            // x and y are multiples of 16, so the quotient is column plus row: the cell at (16, 0)
            // gives 1 and is black, the one at (16, 16) gives 2 and is magenta.
            SDL_FillRect(surface, &cell, ((x + y) / kCell) % 2 == 0 ? magenta : black);
        }
    auto tex = std::make_shared<Texture>(surface);
    Rect all{0, 0, static_cast<float>(kSize), static_cast<float>(kSize)};
    return MakeSprite(std::move(tex), all, 100, {0.5f, 0.5f}, name);
}

}  // namespace eng
