// pinheist_avatars: renders the shop's tile avatars from the models themselves.
//
//   pinheist_avatars OUTDIR
//
// For every outfit and car of the catalogue (content/config/ShopConfig.json) the animated model
// of its template ("MainCharacter_<id>", "TargetCar_<id>") is placed alone in an empty world,
// posed by its state machine (idle), framed by the bounds of its renderers and drawn to
// OUTDIR/Avatar_Outfit_<id>.png and OUTDIR/Avatar_Car_<id>.png, kSize × kSize pixels with a
// transparent background. Outfits leave the baseball bat out, as the shop preview does.
//
// Transparency: the model is drawn twice, over black and over white. A pixel of coverage a and
// colour c reads a·c over black and a·c + (1 − a) over white, so a = 1 − (white − black) and
// c = black / a, exact for every antialiased edge and half-transparent part.
//
// Each file is written under a temporary name and renamed, so an interrupted run never leaves a
// half-written image behind. The output is the same on every run.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/ContentPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "ui/ModelPreview.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 256;
constexpr float kMargin = 1.1f;  // empty border around the model, as a factor of its size

SDL_Surface* Shoot(eng::Camera& camera, eng::Color background, const fs::path& temp) {
    camera.backgroundColor = background;
    std::string error;
    if (!eng::RenderModule::Current()->Screenshot(temp.string(), &error)) {
        std::fprintf(stderr, "pinheist_avatars: %s\n", error.c_str());
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(temp.string().c_str());
    std::error_code ec;
    fs::remove(temp, ec);
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

// Combines the two shots into one image with alpha (see the header).
SDL_Surface* Unmix(SDL_Surface* black, SDL_Surface* white) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, black->w, black->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    for (int y = 0; y < black->h; ++y) {
        const auto* b = static_cast<const Uint8*>(black->pixels) + y * black->pitch;
        const auto* w = static_cast<const Uint8*>(white->pixels) + y * white->pitch;
        auto* o = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < black->w; ++x, b += 4, w += 4, o += 4) {
            int spread = 0;
            for (int c = 0; c < 3; ++c)
                spread += std::max(0, w[c] - b[c]);
            const int a = std::clamp(255 - (spread + 1) / 3, 0, 255);
            for (int c = 0; c < 3; ++c)
                o[c] = a == 0 ? 0 : static_cast<Uint8>(std::min(255, (b[c] * 255 + a / 2) / a));
            o[3] = static_cast<Uint8>(a);
        }
    }
    return out;
}

bool Bounds(eng::GameObject& model, eng::Rect& out) {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (eng::Renderer* r : model.GetComponentsInChildren<eng::Renderer>()) {
        eng::Rect b;
        if (!r->isActiveAndEnabled() || !r->GetWorldBounds(b)) continue;
        if (!any) {
            x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
            any = true;
        } else {
            x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
            x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
        }
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return any && out.w > 0 && out.h > 0;
}

bool RenderOne(eng::World& world, modelpreview::Kind kind, int id, const fs::path& file) {
    eng::GameObject* stage = eng::GameObject::Create("Stage");
    eng::GameObject* camObject = eng::GameObject::Create("Camera");
    auto* camera = camObject->AddComponent<eng::Camera>();
    modelpreview::Options options;
    options.hideBat = kind == modelpreview::Kind::Outfit;
    eng::GameObject* model = modelpreview::Replace(stage, kind, id, options);
    bool ok = false;
    eng::Rect bounds;
    if (!model) {
        std::fprintf(stderr, "pinheist_avatars: %s has no model\n",
                     modelpreview::TemplateName(kind, id).c_str());
    } else {
        // The state machine poses the idle clip over the first frames.
        for (int f = 0; f < 3; ++f)
            world.Tick(1.0f / 60.0f);
        if (!Bounds(*model, bounds)) {
            std::fprintf(stderr, "pinheist_avatars: %s draws nothing\n",
                         modelpreview::TemplateName(kind, id).c_str());
        } else {
            const eng::Vec2 c = bounds.Center();
            camObject->transform().SetPosition({c.x, c.y, -10});
            camera->orthographicSize = 0.5f * kMargin * std::max(bounds.w, bounds.h);
            const fs::path temp = file.string() + ".tmp.png";
            SDL_Surface* black = Shoot(*camera, eng::Color{0, 0, 0, 1}, temp);
            SDL_Surface* white = Shoot(*camera, eng::Color{1, 1, 1, 1}, temp);
            SDL_Surface* image = black && white ? Unmix(black, white) : nullptr;
            const fs::path part = file.string() + ".part";
            ok = image && IMG_SavePNG(image, part.string().c_str()) == 0;
            if (!ok) std::fprintf(stderr, "pinheist_avatars: cannot write %s\n", file.string().c_str());
            std::error_code ec;
            if (ok) fs::rename(part, file, ec);
            if (ec) {
                std::fprintf(stderr, "pinheist_avatars: cannot write %s: %s\n", file.string().c_str(),
                             ec.message().c_str());
                ok = false;
            }
            for (SDL_Surface* s : {black, white, image})
                if (s) SDL_FreeSurface(s);
        }
    }
    eng::Destroy(stage);
    eng::Destroy(camObject);
    world.Tick(1.0f / 60.0f);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pinheist_avatars OUTDIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "pinheist_avatars: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    eng::WorldOptions worldOptions;
    worldOptions.screenWidth = kSize;
    worldOptions.screenHeight = kSize;
    worldOptions.headless = true;
    eng::World world(worldOptions);

    // The catalogue is read as plain JSON: its avatar fields name the very files made here.
    size_t outfits = 0, cars = 0;
    try {
        std::ifstream in(eng::ContentPaths::Find("config/ShopConfig.json"));
        const nlohmann::json shop = nlohmann::json::parse(in);
        outfits = shop.at("characterSkinList").size();
        cars = shop.at("carSkinList").size();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pinheist_avatars: config/ShopConfig.json: %s\n", e.what());
        return 1;
    }
    bool ok = true;
    for (size_t i = 0; i < outfits; ++i) {
        const int id = static_cast<int>(i) + 1;
        ok &= RenderOne(world, modelpreview::Kind::Outfit, id,
                        dir / ("Avatar_Outfit_" + std::to_string(id) + ".png"));
    }
    for (size_t i = 0; i < cars; ++i) {
        const int id = static_cast<int>(i) + 1;
        ok &= RenderOne(world, modelpreview::Kind::Car, id,
                        dir / ("Avatar_Car_" + std::to_string(id) + ".png"));
    }
    return ok ? 0 : 1;
}
