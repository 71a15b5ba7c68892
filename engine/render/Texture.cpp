/*
 * Makes SDL textures on demand from pixels kept in memory. An epoch counter and the live renderer,
 * shared by all textures, tell each one whether its SDL handle still exists. Get compares its own
 * epoch and owner with them and rebuilds when they differ or the pixels were marked dirty.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng {
namespace {
// Every change of renderer starts a new epoch; SDL textures of an older epoch died with their renderer.
uint64_t g_epoch = 1;
SDL_Renderer* g_live = nullptr;
}  // namespace

void Texture::RendererCreated(SDL_Renderer* renderer) {
    ++g_epoch;
    g_live = renderer;
}

void Texture::RendererDestroyed(SDL_Renderer* renderer) {
    // A late notice about a renderer that was already replaced must not invalidate the current
    // one's textures.
    if (renderer != g_live) return;
    ++g_epoch;
    g_live = nullptr;
}

Texture::Texture(SDL_Surface* rgba) : surface_(rgba) {
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
    }
}

Texture::~Texture() {
    // Destroying a handle from an older epoch would free it a second time.
    if (texture_ && epoch_ == g_epoch) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy) {
        Log::Error(std::string("Texture: cannot convert the image: ") + SDL_GetError());
        return nullptr;
    }
    return std::make_shared<Texture>(copy);
}

SDL_Texture* Texture::Get(SDL_Renderer* renderer) {
    if (!renderer || !surface_) return nullptr;
    // This must precede `current`, which reads the epoch that an unannounced renderer advances.
    if (renderer != g_live) RendererCreated(renderer);
    const bool current = epoch_ == g_epoch && owner_ == renderer && !dirty_;
    if (texture_ && current) return texture_;
    if (failed_ && current) return nullptr;  // already reported; try again after a change
    // A handle of the current epoch gets here only after MarkDirty, so it is still alive and has
    // to be released.
    if (texture_ && epoch_ == g_epoch) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    owner_ = renderer;
    epoch_ = g_epoch;
    dirty_ = false;
    failed_ = false;
    if (!texture_) {
        Log::Error(std::string("Texture: cannot create a texture: ") + SDL_GetError());
        failed_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
}

}  // namespace eng
