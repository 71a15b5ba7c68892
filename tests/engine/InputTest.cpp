/*
 * Drives the input system with injected and SDL events and checks what game code sees frame by
 * frame. Events wait in a queue until the next Tick, so the tests follow a pattern of injecting,
 * running a frame and reading the state. The first fixture checks raw pointer and key state. The
 * second adds a camera and a collider, and its probe component records which pointer hooks arrive
 * and in what order, also with UI or trigger zones in the way.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEcho(false);
        WorldOptions o;
        // The touch test relies on this size: SDL gives finger positions as fractions, so 0.5
        // across becomes pixel 540 and 0.25 down becomes 480.
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        world = std::make_unique<World>(o);
        world->CreateScene("Test");
    }
    void Frame() { world->Tick(kFrame); }
    std::unique_ptr<World> world;
};

struct PointerState {
    bool down, held, up;
};
// Takes button 0's three flags together. They describe the current frame, so this must be called
// again after each Frame.
PointerState Pointer() {
    return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)};
}

// Press, move and release are queued at once, yet the release is held back a frame. Without that,
// a quick tap would begin and end within one frame and code that polls the held state would miss
// it.
TEST_F(InputTest, EventsApplyNextFrameAndATapSpansTwoFrames) {
    Input::InjectPointerDown({10, 20});
    Input::InjectPointerMove({15, 25});
    Input::InjectPointerUp({30, 40});
    EXPECT_FALSE(Input::GetMouseButton(0));  // nothing before the next frame's input phase

    Frame();
    PointerState s = Pointer();
    EXPECT_TRUE(s.down && s.held && !s.up);
    EXPECT_EQ(Input::pressPosition(), Vec2(10, 20));
    EXPECT_EQ(Input::mousePosition(), Vec2(15, 25));  // the move joins the press frame
    EXPECT_EQ(Input::queuedEventCount(), 1u);         // the release waits

    Frame();
    s = Pointer();
    EXPECT_TRUE(!s.down && !s.held && s.up);
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
    // Measured from the last position of the previous frame: (30, 40) minus (15, 25).
    EXPECT_EQ(Input::mouseDelta(), Vec2(15, 15));

    Frame();
    s = Pointer();
    EXPECT_TRUE(!s.down && !s.held && !s.up);
    EXPECT_EQ(Input::mouseDelta(), Vec2(0, 0));
    // A mouse still points somewhere after its button is released, in contrast to a lifted finger
    // in the touch test.
    EXPECT_TRUE(Input::pointerPresent());

    // Keys follow the same rule; text keeps its place among them.
    Input::InjectKeyDown(Key::Space);
    Input::InjectText("ab");
    Input::InjectKeyUp(Key::Space);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    // The press and the text arrive together, and the release waits because its key went down in
    // this same frame.
    ASSERT_EQ(Input::eventsThisFrame().size(), 2u);
    EXPECT_EQ(Input::eventsThisFrame()[1].text, "ab");
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
}

TEST_F(InputTest, KeyNames) {
    // Several names may stand for one key, as with "esc" and "escape", and letters appear here in
    // both cases.
    const std::pair<const char*, Key> known[] = {
        {"space", Key::Space},   {"escape", Key::Escape}, {"esc", Key::Escape},
        {"return", Key::Return}, {"enter", Key::Return},  {"backspace", Key::Backspace},
        {"tab", Key::Tab},       {"left", Key::Left},     {"right", Key::Right},
        {"up", Key::Up},         {"down", Key::Down},     {"a", Key::A},
        {"Z", Key::Z},           {"0", Key::Alpha0},      {"9", Key::Alpha9},
    };
    for (auto& [name, key] : known) {
        // Starts at a value that is not among the expected keys, so a call that returns true
        // without writing the key fails the next check.
        Key k = Key::Count;
        EXPECT_TRUE(Input::KeyFromName(name, k)) << name;
        EXPECT_EQ(k, key) << name;
    }
    // "count" and "alpha0" resemble enumerators of Key but are not key names, and "spacebar" shows
    // that a known beginning is not enough.
    for (const char* bad : {"", "count", "spacebar", "f13", "alpha0"}) {
        Key k;
        EXPECT_FALSE(Input::KeyFromName(bad, k)) << bad;
    }
}

TEST_F(InputTest, SdlTouchDrivesThePointerInScreenPixels) {
    // Builds a zeroed SDL event with the finger fields filled in; x and y are fractions of the
    // window, not pixels.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    Input::HandleSdlEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Input::HandleSdlEvent(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is ignored
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(540, 480));
    EXPECT_TRUE(Input::pointerPresent());

    // Both fingers move, and the pointer must end where finger 7 is: 0.25 * 1080 = 270 and 0.5 *
    // 1920 = 960.
    Input::HandleSdlEvent(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Input::HandleSdlEvent(finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vec2(270, 960));

    // Lifting the ignored finger must not release the button, which belongs to finger 7.
    Input::HandleSdlEvent(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::HandleSdlEvent(finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::pointerPresent());  // a lifted finger hovers nothing

    // SDL keys map to ours; held-key repeats do not count as new presses.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_BACKSPACE;
    Input::HandleSdlEvent(k);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
    // The repeat still arrives as an event with its flag set, for example for text editing, but it
    // does not count as a new press.
    k.key.repeat = 1;
    Input::HandleSdlEvent(k);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Backspace));
    EXPECT_TRUE(Input::GetKey(Key::Backspace));
    ASSERT_EQ(Input::eventsThisFrame().size(), 1u);
    EXPECT_TRUE(Input::eventsThisFrame()[0].repeat);
}

// Records the pointer hooks of its object, and its per-frame hook in the frame it was pressed.
class PointerProbe : public Component {
    ENG_COMPONENT(PointerProbe)
    std::vector<std::string>* journal = nullptr;
    bool pressed = false;
    void OnPointerPress() override {
        journal->push_back("press");
        pressed = true;
    }
    void OnPointerDrag() override { journal->push_back("drag"); }
    void OnPointerRelease() override { journal->push_back("release"); }
    void OnPointerHover() override { journal->push_back("hover"); }
    // Writes an entry only if a press came since the last update. An "update" in the same frame as
    // "press" therefore shows that pointer hooks run before OnUpdate.
    void OnUpdate() override {
        if (pressed) journal->push_back("update");
        pressed = false;
    }
};

class InputColliderTest : public InputTest {
protected:
    void SetUp() override {
        // The base SetUp must run first, because creating objects needs its World and scene.
        InputTest::SetUp();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().SetPosition({0, 0, -10});
        // The size is half the view height: 10 units over 1920 pixels give 192. The 2 by 2 box on
        // the target thus spans x 348 to 732 and y 768 to 1152 on screen, with center inside it
        // and outside below or above it at y 1500.
        cam->AddComponent<Camera>()->orthographicSize = 5;  // 192 screen pixels per unit
        target = GameObject::Create("Vault");
        target->AddComponent<BoxCollider2D>()->SetSize({2, 2});
        target->AddComponent<PointerProbe>()->journal = &journal;
        Frame();
    }
    // Runs one frame and returns the hooks it delivered.
    std::vector<std::string> Step() {
        journal.clear();
        Frame();
        return journal;
    }
    using Hooks = std::vector<std::string>;
    GameObject* target = nullptr;
    // Destroyed before the World held by the base fixture, so PointerProbe must not write to it
    // from a hook that runs during the World's teardown.
    std::vector<std::string> journal;
    const Vec2 center{540, 960};
    const Vec2 outside{540, 1500};
};

// Walks through a whole gesture, one frame per Step. Drag arrives in each later frame while the
// button is held, even without movement, and hover depends on where the pointer is, not on the
// button.
TEST_F(InputColliderTest, PressDragReleaseAndHoverReachTheCollider) {
    ASSERT_EQ(InputModule::ColliderObjectAt(center), target);
    Input::InjectPointerMove(center);
    EXPECT_EQ(Step(), (Hooks{"hover"}));
    Input::InjectPointerDown(center);
    EXPECT_EQ(Step(), (Hooks{"press", "hover", "update"}));  // handled before the per-frame hooks
    EXPECT_EQ(Step(), (Hooks{"drag", "hover"}));
    Input::InjectPointerMove(outside);
    EXPECT_EQ(Step(), (Hooks{"drag"}));
    Input::InjectPointerUp(outside);
    EXPECT_EQ(Step(), (Hooks{"release"}));  // to the pressed object, though the pointer left it
    EXPECT_EQ(Step(), (Hooks{}));

    // A press that starts outside never reaches the collider, even when released over it.
    Input::InjectPointerDown(outside);
    EXPECT_EQ(Step(), (Hooks{}));
    Input::InjectPointerUp(center);
    // The release goes to no one because nothing was pressed, but the pointer is now over the
    // collider, so hover still arrives.
    EXPECT_EQ(Step(), (Hooks{"hover"}));
}

// The badge reaches 50 pixels to each side of the centre while the collider reaches 192, so both a
// covered and an uncovered point of the same collider can be tried.
TEST_F(InputColliderTest, UiOverTheColliderTakesThePressAndHidesTheHover) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* badge = GameObject::Create("Badge", canvas);
    auto* rt = badge->AddComponent<RectTransform>();
    rt->sizeDelta = {100, 100};  // over the collider's centre only
    badge->AddComponent<Image>();
    Frame();

    Input::InjectPointerDown(center);
    EXPECT_EQ(Step(), (Hooks{}));
    EXPECT_EQ(world->GetModule<InputModule>()->pressedObject(), nullptr);
    // Ends the first press and runs a frame, so that the next pointer down counts as a new one.
    Input::InjectPointerUp(center);
    Step();

    // 120 pixels to the side is past the badge's edge at 50 and within the collider's at 192.
    const Vec2 besideBadge{540 + 120, 960};  // still over the collider
    Input::InjectPointerDown(besideBadge);
    EXPECT_EQ(Step(), (Hooks{"press", "hover", "update"}));
    EXPECT_EQ(world->GetModule<InputModule>()->pressedObject(), target);
}

// Two 6 by 6 trigger boxes surround the target. They extend 576 pixels from the centre, so they
// cover the target and leave a margin where they are alone.
TEST_F(InputColliderTest, SolidCollidersTakeTouchesBeforeSensingZones) {
    // Zones added after the target come first in the physics query.
    for (int i = 0; i < 2; ++i) {
        GameObject* zone = GameObject::Create("SightZone");
        auto* box = zone->AddComponent<BoxCollider2D>();
        box->SetSize({6, 6});
        box->isTrigger = true;
    }
    Frame();
    EXPECT_EQ(InputModule::ColliderObjectAt(center), target);
    // Two units make 384 pixels, beyond the target's 192 but within the zones' 576.
    const Vec2 zoneOnly{540 + 2 * 192, 960};
    ASSERT_NE(InputModule::ColliderObjectAt(zoneOnly), nullptr);  // a lone trigger still takes touches
    EXPECT_EQ(InputModule::ColliderObjectAt(zoneOnly)->name(), "SightZone");

    // Once the target is on this layer, a touch on the same point passes it by and reaches a zone
    // behind it.
    Layers::SetName(2, "Ignore Raycast");
    target->SetLayer(2);
    Frame();
    EXPECT_EQ(InputModule::ColliderObjectAt(center)->name(), "SightZone");
    Layers::SetName(2, "");
}

// Leaves a held button and a key press still in the queue when the World goes. Input is used
// through static calls, so a new World has to clear both kinds of leftover.
TEST_F(InputTest, NewWorldStartsWithNoInput) {
    Input::InjectPointerDown({1, 1});
    Frame();
    ASSERT_TRUE(Input::GetMouseButton(0));
    Input::InjectKeyDown(Key::A);
    // The old World must be gone before the next is built. Assigning make_unique directly would
    // construct the new one while the old one still exists.
    world.reset();
    world = std::make_unique<World>();
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::pointerPresent());
}

}  // namespace
