// Debug overlay: the smoothed frame time and frame rate in the top-left corner, as
// "16.7 ms (60 fps)". Shown only in debug mode (GameManager.enableDebugMode on the "SYSTEM"
// object, which --debug turns on); force60Fps asks the main loop for 60 frames per second.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

class FpsDisplay : public eng::Component {
    ENG_COMPONENT(FpsDisplay)

    // How the overlay text is laid out.
    struct TextStyle {
        eng::TextAnchor alignment = eng::TextAnchor::UpperLeft;
        eng::Color textColor{1, 1, 1, 1};
        int fontSize = 30;
    };

    bool force60Fps = false;           // set the app's target frame rate to 60
    eng::Color textColor{1, 1, 1, 1};  // colour of the text
    std::string label;                 // not used
    float count = 0;                   // not used
    TextStyle style;                   // style of the overlay text
    float deltaTime = 0;               // smoothed unscaled frame time, seconds

    void Reflect(eng::FieldVisitor& v) override;
    // Shows the object exactly in debug mode and applies force60Fps; without a "SYSTEM" object
    // carrying a GameManager it does neither, silently.
    void OnCreate() override;
    // deltaTime moves 10 % of the way to this frame's unscaled time.
    void OnUpdate() override;
    void OnOverlay(eng::OverlayContext& overlay) override;

    // "{ms:0.0} ms ({fps:0.} fps)" for the current average.
    std::string Text() const;
};
