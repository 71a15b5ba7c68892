/*
 * Sets up image, font and asset loading, opens a window or an in-memory surface as the target, and
 * draws into it through one shared draw list. The component callbacks maintain the camera and
 * renderer lists, AfterUpdate advances the renderers, and DrawFrame clears the target and flushes
 * the list after each stage, so later stages land on top. Render presents that frame in a window,
 * while Screenshot reuses DrawFrame and saves the pixels from the surface or from a temporary
 * texture.
 */
#include "engine/render/RenderModule.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Geometry.h"
#include "engine/render/OverlayContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteLoader.h"
#include "engine/render/Texture.h"

namespace eng {

ENG_REGISTER_MODULE(RenderModule);

RenderModule::RenderModule() {
    // IMG_Init returns the set of formats that are ready, so the PNG bit has to be tested rather
    // than the whole value.
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        Log::Error(std::string("render: PNG support missing: ") + IMG_GetError());
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log::Error(std::string("render: font library failed: ") + TTF_GetError());
    Assets::RegisterLoader("sprite",
                           [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
                               return LoadSprite(name, &error);
                           });
    Assets::RegisterLoader("font", [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return Font::Load(name, &error);
    });
    // A missing sprite shows as a checkerboard where it belongs; a missing font falls back to the
    // bundled Lato (then DejaVu), so a screen never goes blank over one lost file.
    Assets::RegisterFallback(
        "sprite",
        [](const std::string& name) -> std::shared_ptr<void> { return MakePlaceholderSprite(name); },
        "drawing a placeholder");
    Assets::RegisterFallback(
        "font",
        [](const std::string&) -> std::shared_ptr<void> {
            for (const char* bundled : {"Lato-Bold", "default"})
                if (auto f = Assets::Get<Font>(bundled)) return f;
            return nullptr;
        },
        "using the bundled font");
    World* w = World::TryGet();
    width_ = w ? w->screenWidth() : 1080;
    height_ = w ? w->screenHeight() : 1920;
    const bool headlessRun = !w || w->options().headless;
    // A headless run never tries a window. A failed attempt falls through to the surface, so the
    // module carries on off screen.
    if (headlessRun || !OpenWindow()) OpenSurface();
}

RenderModule::~RenderModule() {
    // The target goes first because the window and its renderer rely on the video subsystem, which
    // is released only if OpenWindow started it.
    CloseTarget();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SortingLayers::Reset();
}

RenderModule* RenderModule::Current() {
    World* w = World::TryGet();
    return w ? w->GetModule<RenderModule>() : nullptr;
}

bool RenderModule::OpenWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("render: no video (") + SDL_GetError() + "), drawing off screen");
        return false;
    }
    videoInit_ = true;
    // Asks for linear filtering. SDL reads this hint when a texture is created, so it is set
    // before the renderer is announced to Texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Portrait screens are taller than most displays: scale the window down to fit.
    float scale = 1;
    SDL_Rect usable;
    // The tighter side decides, and the window is never enlarged. A 1080 by 1920 screen in a
    // usable area of 1920 by 1280 gets min(1, 0.6, 1.6) = 0.6, a window of 648 by 1152.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        scale = std::min({1.0f, 0.9f * static_cast<float>(usable.h) / static_cast<float>(height_),
                          0.9f * static_cast<float>(usable.w) / static_cast<float>(width_)});
    const int ww = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * scale)));
    const int wh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * scale)));
    window_ = SDL_CreateWindow("Pin Heist", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        Log::Error(std::string("render: cannot open a window (") + SDL_GetError() + "), drawing off screen");
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the window still works through the software one.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        Log::Error(std::string("render: cannot create a renderer (") + SDL_GetError() +
                   "), drawing off screen");
        SDL_DestroyWindow(window_);
        // Must be null again: Render, Resize and headless() all take a non-null window to mean
        // windowed drawing.
        window_ = nullptr;
        return false;
    }
    // Drawing keeps using screen pixels whatever size the window has; SDL scales the result to
    // fit.
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    Texture::RendererCreated(renderer_);
    return true;
}

void RenderModule::OpenSurface() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
        Log::Error(std::string("render: cannot create the off-screen renderer: ") + SDL_GetError());
        return;
    }
    Texture::RendererCreated(renderer_);
}

void RenderModule::CloseTarget() {
    if (renderer_) {
        // Texture hears of it while the renderer still exists, since destroying an SDL renderer
        // also frees the textures made with it. The surface is freed afterwards because the
        // software renderer draws into it.
        Texture::RendererDestroyed(renderer_);
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void RenderModule::Resize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // The renderer test lets a call with an unchanged size try again after the target could not be
    // opened.
    if (w == width_ && h == height_ && renderer_) return;
    width_ = w;
    height_ = h;
    // Only the logical size changes here; the window keeps its size on the display. A surface has
    // fixed dimensions, so the other path rebuilds it together with its renderer.
    if (window_) {
        SDL_RenderSetLogicalSize(renderer_, width_, height_);
        return;
    }
    CloseTarget();
    OpenSurface();
}

void RenderModule::FollowScreenSize() {
    if (World* w = World::TryGet(); w && (w->screenWidth() != width_ || w->screenHeight() != height_))
        Resize(w->screenWidth(), w->screenHeight());
}

void RenderModule::OnComponentLive(Component* c) {
    if (auto* cam = dynamic_cast<Camera*>(c))
        cameras_.push_back(cam);
    else if (auto* r = dynamic_cast<Renderer*>(c))
        renderers_.push_back(r);
}

void RenderModule::OnComponentNotLive(Component* c) {
    if (auto* cam = dynamic_cast<Camera*>(c))
        std::erase(cameras_, cam);
    else if (auto* r = dynamic_cast<Renderer*>(c))
        std::erase(renderers_, r);
}

// The count is taken before the loop so additions wait, and the current size is checked as well
// because the list may shrink meanwhile.
void RenderModule::AfterUpdate(float dt, float /*unscaledDt*/) {
    // Index loop: a renderer's simulation may make others live (they start next frame).
    for (size_t i = 0, n = renderers_.size(); i < n && i < renderers_.size(); ++i)
        renderers_[i]->Simulate(dt);
}

void RenderModule::Render() {
    if (!window_ || !renderer_) return;  // off-screen worlds draw only for screenshots
    DrawFrame();
    SDL_RenderPresent(renderer_);
}

void RenderModule::DrawFrame() {
    FollowScreenSize();
    if (!renderer_) return;
    World& world = World::Get();
    // A copy, so that sorting by depth leaves the order in which cameras became live untouched.
    std::vector<Camera*> cameras = cameras_;
    std::vector<Renderer*> worldRenderers, screenRenderers;
    for (Renderer* r : renderers_)
        (r->ScreenSpace() ? screenRenderers : worldRenderers).push_back(r);
    const auto& live = world.liveComponents();
    // Lower depths draw first and ties keep their live order. The first camera after sorting also
    // supplies the background colour.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    Color bg = cameras.empty() ? Color::Black() : cameras.front()->backgroundColor;
    // Clamps and rounds to the nearest step: 0.5 gives 127.5, which becomes 128.
    auto byte = [](float f) { return static_cast<Uint8>(std::lround(Clamp01(f) * 255.0f)); };
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderClear(renderer_);
    if (cameras.empty() && !worldRenderers.empty() && !warnedNoCamera_) {
        // Set once and not cleared here, so the message does not repeat every frame.
        warnedNoCamera_ = true;
        Log::Error("render: no live camera, the scene is not drawn");
    }

    std::vector<Renderer*> seen;
    for (Camera* cam : cameras) {
        RenderContext ctx{cam->WorldToScreenMatrix(), width_, height_, cam->UnitsToPixels(), cam};
        const Rect view = cam->WorldViewRect();
        seen.clear();
        for (Renderer* r : worldRenderers) {
            if (!cam->SeesLayer(r->gameObject()->layer())) continue;
            Rect b;
            // Renderers that cannot report bounds are kept; the others must overlap this camera's
            // view.
            if (r->GetWorldBounds(b) && !geom::Overlaps(b, view)) continue;
            seen.push_back(r);
        }
        // Each camera gets its own list and flush, so everything from a later camera covers the
        // earlier ones.
        list_.Clear();
        for (Renderer* r : SortForDrawing(seen))
            r->Draw(list_, ctx);
        list_.Flush(renderer_);
    }

    Camera* main = Camera::main();
    // Without a main camera, screen-space renderers get an identity map and one pixel per unit.
    RenderContext screenCtx{main ? main->WorldToScreenMatrix() : Affine2{}, width_, height_,
                            main ? main->UnitsToPixels() : 1.0f, main};
    std::stable_sort(screenRenderers.begin(), screenRenderers.end(),
                     [](Renderer* a, Renderer* b) { return a->sortingOrder < b->sortingOrder; });
    list_.Clear();
    for (Renderer* r : screenRenderers)
        r->Draw(list_, screenCtx);
    list_.Flush(renderer_);

    list_.Clear();
    OverlayContext overlay(list_, width_, height_);
    // The count is fixed up front, so components that a hook makes live wait for the next frame.
    // Slots can be null and are skipped.
    for (size_t i = 0, n = live.size(); i < n; ++i)
        if (Component* c = live[i]) c->OnOverlay(overlay);
    list_.Flush(renderer_);
    list_.Clear();
}

bool RenderModule::Screenshot(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        Log::Error("screenshot: " + text);
        return false;
    };
    // The size must settle before the target is chosen: a resize replaces the surface, and the
    // texture below is made from the current width and height.
    FollowScreenSize();
    if (!renderer_) return fail("no renderer");
    SDL_Surface* shot = nullptr;
    if (surface_) {
        DrawFrame();
        // SDL may still hold batched draw commands; flushing puts them into the surface before it
        // is saved.
        SDL_RenderFlush(renderer_);
        // Borrowed from the module, which is why the clean-up after saving frees the image only
        // when it is not the surface.
        shot = surface_;
    } else {
        // A window: draw the frame at screen size into a texture and read it back.
        SDL_Texture* target =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!target) return fail(std::string("cannot make an image to draw into: ") + SDL_GetError());
        SDL_SetRenderTarget(renderer_, target);
        DrawFrame();
        shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                               shot->pitch) == 0;
        // Copied now, because the SDL calls that follow may replace the error text.
        std::string readError = ok ? "" : SDL_GetError();
        // Drawing returns to the window before the texture is destroyed, and this happens on
        // failure too.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(target);
        if (!ok) {
            if (shot) SDL_FreeSurface(shot);
            return fail("cannot read the frame back: " + readError);
        }
    }
    const bool saved = IMG_SavePNG(shot, path.c_str()) == 0;
    std::string saveError = saved ? "" : IMG_GetError();
    if (shot != surface_) SDL_FreeSurface(shot);
    if (!saved) return fail("cannot write '" + path + "': " + saveError);
    return true;
}

}  // namespace eng
