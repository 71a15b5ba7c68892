/*
 * Keeps the posed device kind and the frame-rate request in two file-local variables, which the
 * static calls read and write without a lock.
 */
#include "engine/platform/Platform.h"

#include <cctype>

namespace eng {
namespace {

Platform::Kind g_kind = Platform::Kind::Desktop;
int g_targetFrameRate = -1;

bool EqualsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both texts must end together: "androidx" against "android" stops at i = 7 with a character
    // left over, so a mere prefix does not match.
    return i == a.size() && b[i] == '\0';
}

}  // namespace

Platform::Kind Platform::Current() {
    return g_kind;
}
void Platform::SetKind(Kind kind) {
    g_kind = kind;
}
bool Platform::IsMobile() {
    return g_kind == Kind::Android || g_kind == Kind::IOS;
}

const char* Platform::KindName(Kind kind) {
    switch (kind) {
        case Kind::Android:
            return "android";
        case Kind::IOS:
            return "ios";
        case Kind::Desktop:
            break;
    }
    return "desktop";
}

bool Platform::ParseKind(const std::string& text, Kind& out) {
    // Goes through KindName(), so a new kind must be added to this list and to the switch there.
    for (Kind k : {Kind::Desktop, Kind::Android, Kind::IOS}) {
        if (EqualsIgnoreCase(text, KindName(k))) {
            out = k;
            return true;
        }
    }
    return false;
}

void Platform::SetTargetFrameRate(int fps) {
    g_targetFrameRate = fps > 0 ? fps : -1;
}
int Platform::TargetFrameRate() {
    return g_targetFrameRate;
}

}  // namespace eng
