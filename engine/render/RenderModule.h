// The render module: owns the SDL window and renderer, loads sprites and fonts, advances
// particles and trails, and draws the frame: world renderers per camera, then screen-space
// renderers (UI), then the overlay hooks of every live component.
//
// Windowed worlds draw and present every frame in a resizable portrait window titled
// "Pin Heist", scaled to fit the display, whose logical size is the screen size (so mouse
// coordinates come back in screen pixels). Headless worlds draw into an in-memory surface with
// the software renderer, and only when a screenshot is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

class Camera;
class Renderer;

class RenderModule : public Module {
public:
    RenderModule();
    ~RenderModule() override;

    int Priority() const override { return 100; }
    void AfterUpdate(float dt, float unscaledDt) override;
    void Render() override;
    void OnComponentLive(Component* c) override;
    void OnComponentNotLive(Component* c) override;

    // Live cameras and renderers, in the order they became live.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // Draws the current state and writes it to a PNG file of screen size.
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    // Draws the current state into the renderer's target without presenting.
    void DrawFrame();

    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool headless() const { return window_ == nullptr; }
    // Follows a new screen size (called on its own when the world's screen size changes).
    void Resize(int w, int h);
    int width() const { return width_; }
    int height() const { return height_; }

    // Seeds for particle systems without their own, in the order they ask.
    uint64_t NextParticleSeed() { return ++particleSeeds_ * 0x9E3779B97F4A7C15ull; }

    // The module of the current world, or nullptr.
    static RenderModule* Current();

private:
    bool OpenWindow();
    void OpenSurface();
    void CloseTarget();
    void FollowScreenSize();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool videoInit_ = false;
    int width_ = 0, height_ = 0;
    uint64_t particleSeeds_ = 0;
    DrawList list_;
    bool warnedNoCamera_ = false;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
};

}  // namespace eng
