// Pixels the renderer can draw: an RGBA surface kept in memory plus the SDL texture made from it.
// The SDL texture is created lazily for the renderer that draws it, so textures loaded before
// the render module exists (or kept across worlds in the asset cache) still work; when the
// renderer goes away its textures go with it and are made again on the next draw.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class Texture {
public:
    // Takes ownership of `rgba`, which must be in SDL_PIXELFORMAT_RGBA32.
    explicit Texture(SDL_Surface* rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A texture from a copy of any surface (converted to RGBA32); nullptr when `s` is null or
    // the conversion fails.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* s);

    int width() const { return width_; }
    int height() const { return height_; }
    // The in-memory pixels; call MarkDirty() after changing them.
    SDL_Surface* surface() const { return surface_; }
    void MarkDirty() { dirty_ = true; }

    // The SDL texture for `renderer`, created or refreshed on demand (nullptr on failure, with
    // an error logged once per texture).
    SDL_Texture* Get(SDL_Renderer* renderer);

    // The render module announces its renderer so textures know which SDL textures are alive.
    static void RendererCreated(SDL_Renderer* renderer);
    static void RendererDestroyed(SDL_Renderer* renderer);

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    uint64_t epoch_ = 0;
    bool dirty_ = false;
    bool failed_ = false;
};

}  // namespace eng
