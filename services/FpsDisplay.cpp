#include "services/FpsDisplay.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Font.h"
#include "engine/render/OverlayContext.h"

namespace {

// A frame-rate request belongs to the world that made it: each world starts at the display's
// rate (the overlay of its gameplay scene asks for 60 again) and leaves it there when it ends.
class FrameRateRequestModule : public eng::Module {
public:
    FrameRateRequestModule() { eng::Platform::SetTargetFrameRate(0); }
    ~FrameRateRequestModule() override { eng::Platform::SetTargetFrameRate(0); }
};
ENG_REGISTER_MODULE(FrameRateRequestModule);

}  // namespace

void FpsDisplay::Reflect(eng::FieldVisitor& v) {
    v("force60Fps", force60Fps);
    v("textColor", textColor);
    v("label", label);
    v("count", count);
}

void FpsDisplay::OnCreate() {
    eng::GameObject* system = eng::GameObject::Find("SYSTEM");
    GameManager* game = system ? system->GetComponent<GameManager>() : nullptr;
    if (!game) return;
    gameObject()->SetActive(game->enableDebugMode);
    if (force60Fps) eng::Platform::SetTargetFrameRate(60);
}

void FpsDisplay::OnUpdate() {
    deltaTime += (eng::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
}

std::string FpsDisplay::Text() const {
    // Before the first frame's time has come in the average is 0: show 0 fps, not infinity.
    const float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    return fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.0f, fps);
}

void FpsDisplay::OnOverlay(eng::OverlayContext& overlay) {
    const eng::Rect screen = overlay.Screen();
    const int height = static_cast<int>(screen.h) * 2 / 100;
    style.textColor = textColor;
    style.fontSize = 30;
    style.alignment = eng::TextAnchor::UpperLeft;
    const std::string text = Text();
    const std::shared_ptr<eng::Font> font = eng::Font::Default();
    // A dark band behind the white text keeps it readable over a bright sky or the sun.
    if (font) {
        const eng::Vec2 size = font->Measure(static_cast<float>(style.fontSize), text);
        overlay.draw().FillRect({0, 0, size.x + 8, std::max(static_cast<float>(height), size.y)},
                                eng::Color(0, 0, 0, 0.55f));
    }
    overlay.draw().Text(font, static_cast<float>(style.fontSize), text,
                        {0, 0, screen.w, static_cast<float>(height)}, style.alignment, style.textColor);
}
