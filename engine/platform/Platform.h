// Which kind of device the game believes it runs on, and the frame-rate request.
// The build always runs on a desktop; tests and the runner's settings can pose as a phone so that
// mobile-only paths (the vibrator, for one) can be exercised.
#pragma once

#include <string>

namespace eng {

class Platform {
public:
    enum class Kind { Desktop, Android, IOS };

    // Desktop unless SetKind() said otherwise.
    static Kind Current();
    static void SetKind(Kind kind);
    static bool IsMobile();
    // "desktop", "android", "ios".
    static const char* KindName(Kind kind);
    // Case-insensitive inverse of KindName(); false (out untouched) for any other text.
    static bool ParseKind(const std::string& text, Kind& out);

    // Frames per second the main loop should aim for; -1 (the default) follows the display rate.
    // Zero and negative requests mean the default.
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
};

}  // namespace eng
