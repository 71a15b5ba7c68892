// Pointer and keyboard state, read by game code through static calls.
//
// Coordinates: `mousePosition()` and every pointer position are screen pixels with the origin at
// the top-left corner and y pointing down (the same space as DrawList and RectTransform::ScreenRect).
//
// Feeding: events come from SDL (`HandleSdlEvent`, the window loop) or are injected (tests, the
// headless runner). Either way they are queued and applied, in order, in the input phase of the
// next frame (InputModule). A button or key changes state at most once per frame: when a press
// and its release (or a release and a new press) arrive in the same frame, the press is applied
// this frame and the release, with every event queued after it, waits for the next frame. So a
// quick tap always reads as "down" for one frame and "up" in the following one.
//
// The mouse and touch are one pointer (button 0): the first finger down drives it, other fingers
// are ignored until it lifts. Mouse buttons 1 (right) and 2 (middle) are tracked for
// GetMouseButton* but do not drive UI or collider dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

union SDL_Event;

namespace eng {

ENG_ENUM(Key, Space, Escape, Return, Backspace, Tab, Delete, Left, Right, Up, Down, Home, End, A, B, C, D, E,
         F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Alpha0, Alpha1, Alpha2, Alpha3,
         Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Count)

// One applied input event (see Input::eventsThisFrame).
struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, ButtonDown, ButtonUp, KeyDown, KeyUp, Text };
    Type type = Type::PointerMove;
    Vec2 position;   // pointer events: screen pixels
    int button = 0;  // ButtonDown/ButtonUp: mouse button 1 or 2
    Key key = Key::Space;
    bool repeat = false;  // KeyDown produced by holding the key (does not change key state)
    bool touch = false;   // pointer event from a finger (touch has no hover once lifted)
    std::string text;     // Text: UTF-8 typed text
};

class Input {
public:
    static constexpr int kMouseButtons = 3;

    // ---- pointer ----
    // Pressed / released during this frame, held this frame. b: 0 = pointer (left / touch), 1 = right, 2 =
    // middle.
    static bool GetMouseButtonDown(int b = 0);
    static bool GetMouseButtonUp(int b = 0);
    static bool GetMouseButton(int b = 0);
    // Screen pixels, origin top-left, y down.
    static Vec2 mousePosition();
    // Movement of the pointer since the previous frame (screen pixels).
    static Vec2 mouseDelta();
    // Where the pointer was when button 0 last went down.
    static Vec2 pressPosition();
    // True once a mouse (or an injected pointer) has been seen, and while a finger is down.
    // A lifted finger leaves no pointer behind, so nothing is hovered after a touch ends.
    static bool pointerPresent();

    // ---- keys ----
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    static bool GetKey(Key k);
    // "space", "escape", "return" (or "enter"), "backspace", "tab", "delete", "left", "right", "up",
    // "down", "home", "end", letters "a".."z", digits "0".."9". Case does not matter.
    static bool KeyFromName(const std::string& lowercaseName, Key& out);
    // The name KeyFromName accepts for `k` ("space", "a", "0").
    static std::string KeyName(Key k);

    // Every event applied in this frame's input phase, in order (text typing reads it).
    static const std::vector<InputEvent>& eventsThisFrame();

    // ---- feeding ----
    static void InjectPointerDown(Vec2 screen);
    static void InjectPointerMove(Vec2 screen);
    static void InjectPointerUp(Vec2 screen);
    static void InjectKeyDown(Key k);
    static void InjectKeyUp(Key k);
    // Text typed into the focused input field (UTF-8).
    static void InjectText(std::string utf8);
    // Mouse buttons and motion, touch fingers (mapped to screen pixels with the World's screen
    // size), keys and text input. Other events are ignored.
    static void HandleSdlEvent(const SDL_Event& e);

    // ---- engine ----
    // Applies the queued events (the input module calls this once per frame).
    static void ApplyQueuedEvents();
    // Forgets all state and queued events (a new World, tests).
    static void Reset();
    static size_t queuedEventCount();
};

}  // namespace eng
