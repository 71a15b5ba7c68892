/*
 * Turns SDL events and injected calls into one queue, then replays that queue once per frame into
 * button, key and pointer state that the getters read. HandleSdlEvent and the Inject functions
 * only append to the queue; ApplyQueuedEvents clears the previous frame's edges and feeds events
 * through Apply until one would change the same button or key twice. All of it lives in a single
 * State reached through S(), so a getter shows nothing new until ApplyQueuedEvents has run. Finger
 * tracking is the exception, because it changes as events are queued.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <deque>

#include "engine/core/World.h"

namespace eng {

namespace {

constexpr int kKeyCount = static_cast<int>(Key::Count);

// `held` lasts from press to release, while `down` and `up` are edges cleared at the start of each
// ApplyQueuedEvents. ConflictsThisFrame keeps both edges from being set in the same frame.
struct ButtonState {
    bool held = false, down = false, up = false;
};

struct State {
    std::deque<InputEvent> queue;
    // Events applied this frame, including those that changed no state, such as key repeats and
    // text.
    std::vector<InputEvent> applied;
    std::array<ButtonState, Input::kMouseButtons> buttons{};
    std::array<ButtonState, kKeyCount> keys{};
    // `previous` is the position before this frame's events and `press` is where button 0 last
    // went from up to down.
    Vec2 position, previous, press;
    bool mouseSeen = false;
    bool lastFromTouch = false;  // the last applied pointer event came from a finger
    bool fingerDown = false;
    // Queue-time finger tracking: only the first finger's events are queued.
    bool tracking = false;
    // Meaningful only while `tracking` is true.
    SDL_FingerID trackedFinger = 0;
};

State& S() {
    static State s;
    return s;
}

// Maps a key to its slot in State::keys. Key::Count and out-of-range values give -1, which callers
// must test before indexing.
int KeyIndex(Key k) {
    int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCount ? i : -1;
}

void Queue(InputEvent e) {
    S().queue.push_back(std::move(e));
}

InputEvent PointerEvent(InputEvent::Type t, Vec2 p, bool touch) {
    InputEvent e;
    e.type = t;
    e.position = p;
    e.touch = touch;
    return e;
}

// Letters and digits are mapped by offset, so Key must keep A..Z and Alpha0..Alpha9 contiguous and
// in order: SDLK_c is 2 past SDLK_a and gives Key::A + 2, Key::C. For a key with no mapping it
// returns false and leaves `out` untouched.
bool MapSdlKey(SDL_Keycode code, Key& out) {
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
        return true;
    }
    switch (code) {
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_ESCAPE:
            out = Key::Escape;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Return;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_TAB:
            out = Key::Tab;
            return true;
        case SDLK_DELETE:
            out = Key::Delete;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_HOME:
            out = Key::Home;
            return true;
        case SDLK_END:
            out = Key::End;
            return true;
        default:
            return false;
    }
}

// Mouse coordinates arrive in window pixels. When the window's renderer has a logical size SDL
// has already converted them to it; otherwise they are scaled from the window size to the
// World's screen size (a window shown smaller than the game's screen).
Vec2 MouseToScreen(Uint32 windowId, int x, int y) {
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    World* w = World::TryGet();
    SDL_Window* win = SDL_GetWindowFromID(windowId);
    // Without a World or a known window there is nothing to scale by, so the raw window pixels are
    // used.
    if (!w || !win) return p;
    if (SDL_Renderer* r = SDL_GetRenderer(win)) {
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(r, &lw, &lh);
        if (lw > 0 && lh > 0) return p;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    if (ww <= 0 || wh <= 0) return p;
    // In a 640 pixel wide window showing a 1280 pixel wide screen, x = 100 becomes 100 * 1280 /
    // 640 = 200. The float operand comes first, so no step is an integer division.
    return {p.x * w->screenWidth() / ww, p.y * w->screenHeight() / wh};
}

// SDL reports fingers as fractions of the window, so 0.25 on an 800 pixel wide screen is x = 200.
// Without a World the size is taken as 1 and the clamped fraction itself is returned.
Vec2 TouchToScreen(float nx, float ny) {
    World* w = World::TryGet();
    float sw = w ? static_cast<float>(w->screenWidth()) : 1.0f;
    float sh = w ? static_cast<float>(w->screenHeight()) : 1.0f;
    return {Clamp01(nx) * sw, Clamp01(ny) * sh};
}

// True when the event changes a button or key that already changed this frame; such an event
// (and everything after it) waits for the next frame.
bool ConflictsThisFrame(const State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::PointerDown:
        case T::PointerUp:
            return s.buttons[0].down || s.buttons[0].up;
        case T::ButtonDown:
        case T::ButtonUp:
            return e.button > 0 && e.button < Input::kMouseButtons &&
                   (s.buttons[e.button].down || s.buttons[e.button].up);
        case T::KeyDown:
        case T::KeyUp: {
            // A repeat never changes key state, so it need not wait; otherwise it would hold up
            // the queue behind a press made in the same frame.
            if (e.repeat) return false;
            int i = KeyIndex(e.key);
            return i >= 0 && (s.keys[i].down || s.keys[i].up);
        }
        default:
            return false;
    }
}

void Apply(State& s, const InputEvent& e) {
    using T = InputEvent::Type;
    // Both helpers set an edge only on a real change, so a second press without a release, or a
    // release without a press, leaves the button as it was.
    auto press = [](ButtonState& b) {
        if (b.held) return false;
        b.held = b.down = true;
        return true;
    };
    auto release = [](ButtonState& b) {
        if (!b.held) return false;
        b.held = false;
        b.up = true;
        return true;
    };
    switch (e.type) {
        case T::PointerDown:
            s.position = e.position;
            // A repeated press while button 0 is held moves the pointer but keeps the original
            // press position.
            if (press(s.buttons[0])) s.press = e.position;
            break;
        case T::PointerMove:
            s.position = e.position;
            break;
        case T::PointerUp:
            s.position = e.position;
            release(s.buttons[0]);
            break;
        case T::ButtonDown:
            if (e.button > 0 && e.button < Input::kMouseButtons) press(s.buttons[e.button]);
            break;
        case T::ButtonUp:
            if (e.button > 0 && e.button < Input::kMouseButtons) release(s.buttons[e.button]);
            break;
        case T::KeyDown:
            if (int i = KeyIndex(e.key); i >= 0 && !e.repeat) press(s.keys[i]);
            break;
        case T::KeyUp:
            if (int i = KeyIndex(e.key); i >= 0) release(s.keys[i]);
            break;
        case T::Text:
            break;
    }
    if (e.type == T::PointerDown || e.type == T::PointerMove || e.type == T::PointerUp) {
        s.lastFromTouch = e.touch;
        if (e.touch)
            s.fingerDown = e.type != T::PointerUp;
        else
            s.mouseSeen = true;
    }
    s.applied.push_back(e);
}

}  // namespace

bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kMouseButtons && S().buttons[b].down;
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kMouseButtons && S().buttons[b].up;
}
bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kMouseButtons && S().buttons[b].held;
}
Vec2 Input::mousePosition() {
    return S().position;
}
// Net movement over all events of the frame: moves from x = 10 to 15 and then to 12 give 2.
Vec2 Input::mouseDelta() {
    return S().position - S().previous;
}
Vec2 Input::pressPosition() {
    return S().press;
}
bool Input::pointerPresent() {
    const State& s = S();
    // The last pointer source decides: a mouse stays present, a finger only while it is down.
    return s.lastFromTouch ? s.fingerDown : s.mouseSeen;
}

bool Input::GetKeyDown(Key k) {
    int i = KeyIndex(k);
    return i >= 0 && S().keys[i].down;
}
bool Input::GetKeyUp(Key k) {
    int i = KeyIndex(k);
    return i >= 0 && S().keys[i].up;
}
bool Input::GetKey(Key k) {
    int i = KeyIndex(k);
    return i >= 0 && S().keys[i].held;
}

// Digits are special because their enum names start with "Alpha": Alpha7 gives "7". Other keys use
// the lowercased enum name, so renaming an enumerator changes the name KeyFromName accepts.
std::string Input::KeyName(Key k) {
    int i = static_cast<int>(k);
    if (k >= Key::Alpha0 && k <= Key::Alpha9)
        return std::string(1, static_cast<char>('0' + (i - (int)Key::Alpha0)));
    std::string n = ToString(k);
    for (char& c : n)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

bool Input::KeyFromName(const std::string& name, Key& out) {
    std::string n = name;
    for (char& c : n)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Aliases are replaced after lowercasing, so "Enter" becomes "return" and matches Key::Return.
    if (n == "enter") n = "return";
    if (n == "esc") n = "escape";
    for (int i = 0; i < kKeyCount; ++i) {
        if (KeyName(static_cast<Key>(i)) == n) {
            out = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

// The reference is to the live list, which the next ApplyQueuedEvents or Reset empties; copy what
// must outlast the frame.
const std::vector<InputEvent>& Input::eventsThisFrame() {
    return S().applied;
}

void Input::InjectPointerDown(Vec2 p) {
    Queue(PointerEvent(InputEvent::Type::PointerDown, p, false));
}
void Input::InjectPointerMove(Vec2 p) {
    Queue(PointerEvent(InputEvent::Type::PointerMove, p, false));
}
void Input::InjectPointerUp(Vec2 p) {
    Queue(PointerEvent(InputEvent::Type::PointerUp, p, false));
}

void Input::InjectKeyDown(Key k) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = k;
    Queue(std::move(e));
}
void Input::InjectKeyUp(Key k) {
    InputEvent e;
    e.type = InputEvent::Type::KeyUp;
    e.key = k;
    Queue(std::move(e));
}
void Input::InjectText(std::string utf8) {
    // Empty text queues nothing, so readers of eventsThisFrame don't see blank Text events from
    // here.
    if (utf8.empty()) return;
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = std::move(utf8);
    Queue(std::move(e));
}

void Input::HandleSdlEvent(const SDL_Event& ev) {
    using T = InputEvent::Type;
    State& s = S();
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger: the finger drives
            bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = MouseToScreen(ev.button.windowID, ev.button.x, ev.button.y);
            if (ev.button.button == SDL_BUTTON_LEFT) {
                Queue(PointerEvent(down ? T::PointerDown : T::PointerUp, p, false));
            } else if (ev.button.button == SDL_BUTTON_RIGHT || ev.button.button == SDL_BUTTON_MIDDLE) {
                InputEvent e = PointerEvent(down ? T::ButtonDown : T::ButtonUp, p, false);
                // SDL numbers middle as 2 and right as 3, while this class uses 1 for right and 2
                // for middle. Other extra buttons are not queued.
                e.button = ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Queue(std::move(e));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            Queue(PointerEvent(T::PointerMove, MouseToScreen(ev.motion.windowID, ev.motion.x, ev.motion.y),
                               false));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
            Vec2 p = TouchToScreen(ev.tfinger.x, ev.tfinger.y);
            // The first finger is the pointer; a second finger's events never reach the queue.
            if (ev.type == SDL_FINGERDOWN) {
                // Tracking is decided here rather than in Apply because several finger events can
                // arrive before the queue is next applied. A second finger already down does not
                // take over when the first lifts; only a new SDL_FINGERDOWN starts tracking again.
                if (s.tracking) return;
                s.tracking = true;
                s.trackedFinger = ev.tfinger.fingerId;
                Queue(PointerEvent(T::PointerDown, p, true));
            } else if (s.tracking && ev.tfinger.fingerId == s.trackedFinger) {
                if (ev.type == SDL_FINGERUP) s.tracking = false;
                Queue(PointerEvent(ev.type == SDL_FINGERUP ? T::PointerUp : T::PointerMove, p, true));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            if (!MapSdlKey(ev.key.keysym.sym, k)) return;
            InputEvent e;
            e.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
            e.key = k;
            // Marks auto-repeat so that Apply records the event without setting `down` again.
            e.repeat = ev.type == SDL_KEYDOWN && ev.key.repeat != 0;
            Queue(std::move(e));
            break;
        }
        case SDL_TEXTINPUT:
            InjectText(ev.text.text);
            break;
        default:
            break;
    }
}

void Input::ApplyQueuedEvents() {
    State& s = S();
    // Edges, the applied list and the delta base are renewed even when the queue is empty;
    // otherwise a press would read as new on every later frame.
    s.applied.clear();
    s.previous = s.position;
    for (auto& b : s.buttons)
        b.down = b.up = false;
    for (auto& k : s.keys)
        k.down = k.up = false;
    while (!s.queue.empty()) {
        // The conflicting event stays at the front, which preserves order. With down, move, up and
        // a key press queued, this frame applies down and move, and the next applies up and the
        // key press.
        if (ConflictsThisFrame(s, s.queue.front())) break;
        InputEvent e = std::move(s.queue.front());
        s.queue.pop_front();
        Apply(s, e);
    }
}

void Input::Reset() {
    // Also drops finger tracking, so a finger still touching is ignored until it goes down again.
    S() = State{};
}

// Read after ApplyQueuedEvents, this counts the events held back for a later frame.
size_t Input::queuedEventCount() {
    return S().queue.size();
}

}  // namespace eng
