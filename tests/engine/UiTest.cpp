/*
 * Drives the interface classes from injected pointer, key and text input to their visible results:
 * screen rectangles, callbacks, focus, page changes and drawn pixels. The fixture builds a World
 * with one canvas at the reference size, where a canvas unit is one screen pixel, and the tests
 * hang elements below it. Input is injected and then picked up by a tick, so the Tap, Drag, Type
 * and Press helpers all end with a frame. Canvas positions have y pointing up, while screen
 * rectangles and pointer positions have y pointing down from the top left.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace eng;

namespace {

// The frame length also sets how fast a drag is: 40 pixels per frame is 2400 pixels a second.
constexpr float kFrame = 1.0f / 60.0f;

// Uses EXPECT and not ASSERT, so one wrong edge does not hide the other three. The tolerance
// leaves room for float rounding in scaled layouts.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.05f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05f) << what;
    EXPECT_NEAR(actual.w, expected.w, 0.05f) << what;
    EXPECT_NEAR(actual.h, expected.h, 0.05f) << what;
}

// Records the UI events it receives, tagged with its object's name.
class UiProbe : public Component {
    ENG_COMPONENT(UiProbe)
    std::vector<std::string>* journal = nullptr;
    // Several probes can share one journal, which puts their events in a single order. A probe
    // without a journal stays silent. The journal belongs to the test body, so no event may be
    // sent after that ends.
    void Note(const char* what) {
        if (journal) journal->push_back(gameObject()->name() + ":" + what);
    }
    // The probe just records. Receiving an event here does not stop it from travelling on, as the
    // bubbling test shows with Icon followed by Button.
    void OnUiPointerDown(const PointerEventData&) override { Note("down"); }
    void OnUiPointerUp(const PointerEventData&) override { Note("up"); }
    void OnUiClick(const PointerEventData&) override { Note("click"); }
};

// Holds the world and its canvas for the tests below, plus helpers that build elements and play
// input frame by frame.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { Start(1080, 1920); }
    void TearDown() override { world.reset(); }

    // May be called again inside a test to change the screen size. The old world goes before the
    // new one is made, and canvasObject and canvas are replaced, but other pointers into the old
    // world are then dangling.
    void Start(int w, int h) {
        world.reset();
        Log::SetConsoleEcho(false);
        WorldOptions o;
        o.screenWidth = w;
        o.screenHeight = h;
        world = std::make_unique<World>(o);
        world->CreateScene("Test");
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // An element with a RectTransform placed by anchor, position and size.
    static GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                               Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* g = GameObject::Create(name, parent);
        auto* rt = g->AddComponent<RectTransform>();
        // Anchors are fractions of the parent, with y up. Where the two anchors meet, sizeDelta is
        // the size itself; where they span the parent it is added to the span, so -40 in a 1080
        // wide parent gives 1040.
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return g;
    }
    // The position is an offset from the parent's centre with y up: {0, 400} on the 1080x1920
    // canvas has its centre at screen y 960 - 400 = 560.
    static GameObject* Centered(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }
    static Button* MakeButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
        GameObject* g = Centered(name, parent, pos, size);
        g->AddComponent<Image>()->SetColor(Color::RGB(0x3366cc));
        auto* b = g->AddComponent<Button>();
        // The listener keeps the pointer, so the counter has to live as long as the button can be
        // clicked. Null means that no one counts.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Gives screen pixels, the space the injected pointer uses. The value is a snapshot: take it
    // again after moving the element.
    static Vec2 CenterOf(GameObject* g) { return g->GetComponent<RectTransform>()->ScreenRect().Center(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Tick(kFrame);
    }
    // Press and release get a frame each, so the press state is seen before it ends. The click, if
    // there is one, has been delivered by the time this returns.
    void Tap(Vec2 p) {
        Input::InjectPointerDown(p);
        Frames(1);
        Input::InjectPointerUp(p);
        Frames(1);
    }
    // Press at `from`, move to `to` in `steps` frames, release there.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Input::InjectPointerDown(from);
        Frames(1);
        // The last move already lands on `to`, so the release adds no jump. The number of steps
        // sets the speed: 600 pixels in 60 steps is slow, 80 pixels in 2 steps is a flick.
        for (int i = 1; i <= steps; ++i) {
            Input::InjectPointerMove(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
            Frames(1);
        }
        Input::InjectPointerUp(to);
        Frames(1);
    }

    // Owns the objects; the pointers below are valid until the next Start or TearDown.
    std::unique_ptr<World> world;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// ---- rect transforms ---------------------------------------------------------------------

TEST_F(UiTest, RectTransformsFollowAnchorsPivotsAndScreenSize) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect at1080x1920, at540x960, at1080x2400;
    };
    // Expected rectangles are in screen pixels from the top left. For the bottom strip, y is 1920
    // - 50 - 200 = 1670. The half-size screen halves every number, while the taller one keeps the
    // scale at 1 because the width decides it, so the strip just moves down to 2400 - 250 = 2150.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {200, 100},
         {440, 910, 200, 100},
         {220, 455, 100, 50},
         {440, 1150, 200, 100}},
        {"top-left offset",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -30},
         {100, 50},
         {20, 30, 100, 50},
         {10, 15, 50, 25},
         {20, 30, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-40, -40},
         {20, 20, 1040, 1880},
         {10, 10, 520, 940},
         {20, 20, 1040, 2360}},
        {"bottom strip",
         {0, 0},
         {1, 0},
         {.5f, 0},
         {0, 50},
         {0, 200},
         {0, 1670, 1080, 200},
         {0, 835, 540, 100},
         {0, 2150, 1080, 200}},
        {"bottom-right corner, pivot at its corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {-10, 10},
         {100, 100},
         {970, 1810, 100, 100},
         {485, 905, 50, 50},
         {970, 2290, 100, 100}},
    };
    const std::pair<int, int> screens[] = {{1080, 1920}, {540, 960}, {1080, 2400}};
    for (int s = 0; s < 3; ++s) {
        // A new world for each size, so the elements are created anew under the new canvas.
        Start(screens[s].first, screens[s].second);
        for (const Case& c : cases) {
            GameObject* g = Element(c.name, canvasObject, c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
            const Rect& want = s == 0 ? c.at1080x1920 : s == 1 ? c.at540x960 : c.at1080x2400;
            ExpectRect(g->GetComponent<RectTransform>()->ScreenRect(), want,
                       std::string(c.name) + " on screen " + std::to_string(s));
        }
    }
}

TEST_F(UiTest, NestedRectsTakeScaleAndTurnFromTheTransformAndCanvasCanMatchHeight) {
    GameObject* panel = Centered("Panel", canvasObject, {100, 0}, {400, 200});
    GameObject* child = Element("Child", panel, {0, 0}, {1, 1}, {0, 0}, {-100, -100});
    // The panel covers x 440 to 840 and y 860 to 1060. The child fills it less 100 in both
    // directions, centred, which leaves 300x100 at (490, 910).
    ExpectRect(child->GetComponent<RectTransform>()->ScreenRect(), {490, 910, 300, 100}, "inside panel");
    EXPECT_EQ(child->GetComponent<RectTransform>()->size(), Vec2(300, 100));

    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    // The panel's pivot is its centre, (640, 960), so the child shrinks towards that point: 150x50
    // around it starts at (565, 935).
    ExpectRect(child->GetComponent<RectTransform>()->ScreenRect(), {565, 935, 150, 50},
               "scaled about the pivot");
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), {540, 760, 200, 400}, "turned a quarter");
    // These two points tell a real turn from a mere change of bounds. The first lies 180 above the
    // centre, outside the upright panel; the second lies 180 to the left, inside the upright panel
    // but outside the turned one.
    EXPECT_TRUE(panel->GetComponent<RectTransform>()->Contains({640, 780}));
    EXPECT_FALSE(panel->GetComponent<RectTransform>()->Contains({460, 960}));

    // Matching the height on a wider screen: 2400 / 1920 = 1.25 screen pixels per reference pixel.
    Start(1080, 2400);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.25f);
    GameObject* box = Centered("Box", canvasObject, {0, 0}, {200, 100});
    // The centre of the screen is (540, 1200), and 200x100 at scale 1.25 is 250x125, so the top
    // edge is at 1200 - 62.5.
    ExpectRect(box->GetComponent<RectTransform>()->ScreenRect(), {415, 1137.5f, 250, 125}, "match height");
}

// ---- buttons and dispatch ----------------------------------------------------------------

// An expanding canvas keeps the whole reference area on every screen: wider screens add room at
// the sides, taller ones at the top and bottom, and both shapes keep the reference height.
TEST(CanvasScale, ExpandFitsTheWholeReferenceAreaOnEveryScreen) {
    const eng::Vec2 ref{1080, 1920};
    struct Case {
        eng::Vec2 screen;
        float expanded, matchingWidth;
    };
    // Expanding takes the smaller of the width and height ratios: for 2160x1920 these are 2 and 1,
    // so the scale is 1. Matching the width ignores the height and gives 2.
    for (const Case& c :
         {Case{{1080, 1920}, 1.0f, 1.0f}, Case{{1440, 1920}, 1.0f, 4.0f / 3.0f},
          Case{{1080, 2520}, 1.0f, 1.0f}, Case{{540, 960}, 0.5f, 0.5f}, Case{{2160, 1920}, 1.0f, 2.0f}}) {
        EXPECT_FLOAT_EQ(eng::Canvas::ScaleFor(c.screen, ref, 0, true), c.expanded)
            << c.screen.x << "x" << c.screen.y;
        EXPECT_FLOAT_EQ(eng::Canvas::ScaleFor(c.screen, ref, 0), c.matchingWidth)
            << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UiTest, ButtonClicksOnReleaseOverItselfAndThroughItsLabel) {
    int clicks = 0;
    Button* b = MakeButton("Play", canvasObject, {0, 0}, {300, 120}, &clicks);
    // The label covers the whole button and lies on top of it, so the taps below reach the button
    // through its child.
    GameObject* label = Element("Label", b->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label->AddComponent<Text>()->text = "Play";
    Frames(1);
    const Vec2 c = CenterOf(b->gameObject());

    Tap(c);
    EXPECT_EQ(clicks, 1);
    Tap({c.x, c.y + 200});  // beside the button
    EXPECT_EQ(clicks, 1);

    // Press on the button, release away from it: the press ends without a click.
    Input::InjectPointerDown(c);
    Frames(1);
    // The press is held from the down event on. Moving 400 to the side leaves the button, which is
    // 150 wide from its centre, and the release out there still has to clear this state.
    EXPECT_TRUE(b->isPressed());
    Input::InjectPointerMove({c.x + 400, c.y});
    Frames(1);
    Input::InjectPointerUp({c.x + 400, c.y});
    Frames(1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks, 1);

    // Press elsewhere, release over it: no click either.
    Input::InjectPointerDown({c.x + 400, c.y});
    Frames(1);
    Input::InjectPointerUp(c);
    Frames(1);
    EXPECT_EQ(clicks, 1);

    // Click needs no pointer; it runs the same listeners and returns whether the button accepted.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, NonInteractableOrHiddenButtonsIgnoreTapsAndClicks) {
    int clicks = 0;
    GameObject* group = Element("Group", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The group sits above the button, so its interactable flag is tested apart from the button's
    // own.
    auto* cg = group->AddComponent<CanvasGroup>();
    Button* b = MakeButton("Buy", group, {0, 0}, {300, 120}, &clicks);
    Frames(1);
    const Vec2 c = CenterOf(b->gameObject());

    b->SetInteractable(false);
    Tap(c);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 0);
    // Disabled tint reaches the image.
    Frames(10);
    // Ten frames, about a sixth of a second, give the tint time to settle on the disabled colour
    // before the exact comparison.
    EXPECT_EQ(b->GetComponent<Image>()->tint(), b->disabledColor);

    b->SetInteractable(true);
    cg->interactable = false;
    // The button's own flag is on again; the answer comes from the group above it.
    EXPECT_FALSE(b->IsInteractable());
    Tap(c);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 0);

    // The group is restored first, so that being inactive is the sole reason for the next refusal.
    cg->interactable = true;
    b->gameObject()->SetActive(false);
    Tap(c);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(clicks, 0);

    b->gameObject()->SetActive(true);
    // Shows that the ignored taps left nothing behind: one tap gives one click, not a backlog.
    Tap(c);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, EventsBubbleFromTheHitObjectUpToTheFirstEventTarget) {
    std::vector<std::string> journal;
    GameObject* root = Element("Root", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    root->AddComponent<UiProbe>()->journal = &journal;
    Button* b = MakeButton("Button", root, {0, 0}, {300, 120}, nullptr);
    b->gameObject()->AddComponent<UiProbe>()->journal = &journal;
    GameObject* icon = Centered("Icon", b->gameObject(), {0, 0}, {60, 60});
    icon->AddComponent<Image>();
    icon->AddComponent<UiProbe>()->journal = &journal;
    Frames(1);

    Tap(CenterOf(icon));
    // The object hit hears each event first, then its parents. Button is an event target, so the
    // journey ends there and Root hears nothing. The click follows after both objects have had the
    // up event.
    EXPECT_EQ(journal, (std::vector<std::string>{"Icon:down", "Button:down", "Icon:up", "Button:up",
                                                 "Icon:click", "Button:click"}));

    // Without any event target on the way the events travel up to the canvas.
    journal.clear();
    // Its centre is at screen y 560, clear of the button around 960, so neither Button nor Icon
    // can take the tap.
    Image* plain = Centered("Plain", root, {0, 400}, {200, 200})->AddComponent<Image>();
    Tap(CenterOf(plain->gameObject()));
    EXPECT_EQ(journal, (std::vector<std::string>{"Root:down", "Root:up", "Root:click"}));
}

TEST_F(UiTest, HitTestingPrefersHigherCanvasesAndTopmostGraphicsAndRespectsBlocking) {
    int low = 0, high = 0, top = 0;
    // Created first but sorted above the main canvas.
    GameObject* overlayObject = GameObject::Create("Overlay");
    overlayObject->AddComponent<RectTransform>();
    overlayObject->AddComponent<Canvas>()->sortingOrder = 5;
    // High is made before Low and covers the same spot, so the canvas order has to decide and not
    // the order of creation.
    MakeButton("High", overlayObject, {0, 0}, {300, 120}, &high);
    MakeButton("Low", canvasObject, {0, 0}, {300, 120}, &low);
    Frames(1);
    Tap({540, 960});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);

    // A later sibling is drawn on top and takes the press.
    MakeButton("Top", overlayObject, {0, 0}, {100, 100}, &top);
    Tap({540, 960});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(high, 1);

    // A group that does not block raycasts lets the press through to the canvas below.
    overlayObject->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({540, 960});
    EXPECT_EQ(low, 1);
    EXPECT_EQ(top, 1);
}

// ---- toggles -----------------------------------------------------------------------------

TEST_F(UiTest, TogglesFlipAndGroupsKeepOneOn) {
    // The check mark is a separate child image. The toggle shows its state by enabling or
    // disabling that image, which is why the tests read graphic->enabled().
    auto makeToggle = [&](const char* name, Vec2 pos, ToggleGroup* group) {
        GameObject* g = Centered(name, canvasObject, pos, {100, 100});
        g->AddComponent<Image>();
        GameObject* check = Centered(std::string(name) + "Check", g, {0, 0}, {60, 60});
        auto* t = g->AddComponent<Toggle>();
        t->graphic = check->AddComponent<Image>();
        t->group = group;
        return t;
    };
    Toggle* sound = makeToggle("Sound", {0, 400}, nullptr);
    std::vector<bool> changes;
    sound->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Frames(1);
    EXPECT_FALSE(sound->graphic->enabled());
    Tap(CenterOf(sound->gameObject()));
    EXPECT_TRUE(sound->isOn());
    EXPECT_TRUE(sound->graphic->enabled());
    Tap(CenterOf(sound->gameObject()));
    EXPECT_FALSE(sound->isOn());
    // The listener was in place before the first frame, so two entries also show that the initial
    // off state is not announced.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    auto* group = GameObject::Create("Tabs", canvasObject)->AddComponent<ToggleGroup>();
    // Both toggles join the group while off; after the next frame the group has switched on the
    // first.
    Toggle* a = makeToggle("A", {-200, 0}, group);
    Toggle* b = makeToggle("B", {200, 0}, group);
    Frames(1);
    EXPECT_TRUE(a->isOn());  // the group starts with one on
    // One tap changes two toggles: B goes on, and the group turns A off along with its check mark.
    Tap(CenterOf(b->gameObject()));
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(a->graphic->enabled());
    Tap(CenterOf(b->gameObject()));  // the one that is on stays on
    EXPECT_TRUE(b->isOn());
}

// ---- input fields ------------------------------------------------------------------------

class UiInputFieldTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up must come first, since it makes the world and the canvas this field is
        // placed on.
        UiTest::SetUp();
        GameObject* g = Centered("Name", canvasObject, {0, 0}, {600, 100});
        g->AddComponent<Image>();
        field = g->AddComponent<InputField>();
        GameObject* textObject = Element("Text", g, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // The field works with two texts of its own: one shows the content, the other is the hint
        // that is visible while the field is empty.
        field->textComponent = textObject->AddComponent<Text>();
        GameObject* hint = Element("Placeholder", g, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        field->placeholder = hint->AddComponent<Text>();
        // Both listeners write to the same journal, so the tests can check that the value event
        // comes before the end event.
        field->onValueChanged.AddListener([this](std::string s) { journal.push_back("value:" + s); });
        field->onEndEdit.AddListener([this](std::string s) { journal.push_back("end:" + s); });
        Frames(1);
    }
    // The whole string arrives in one frame and counts as one change, so "Zoë" gives a single
    // value event and not three.
    void Type(const std::string& s) {
        Input::InjectText(s);
        Frames(1);
    }
    void Press(Key k) {
        Input::InjectKeyDown(k);
        Frames(1);
        // Without the release, a second Press of the same key would find it still held down and
        // not newly pressed.
        Input::InjectKeyUp(k);
        Frames(1);
    }
    InputField* field = nullptr;
    std::vector<std::string> journal;
};

TEST_F(UiInputFieldTest, FocusedFieldTakesTypingAndBackspaceUntilReturn) {
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->placeholder->enabled());

    Tap(CenterOf(field->gameObject()));
    ASSERT_TRUE(field->isFocused());
    Type("Zoë");
    Type("😀");
    EXPECT_EQ(field->text(), "Zoë😀");
    // The caret is added to the displayed text alone; text() and the events stay free of it.
    EXPECT_EQ(field->textComponent->text, "Zoë😀|");  // caret while focused
    EXPECT_FALSE(field->placeholder->enabled());
    Press(Key::Backspace);  // a four-byte character goes at once
    Press(Key::Backspace);
    EXPECT_EQ(field->text(), "Zo");
    Press(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->textComponent->text, "Zo");
    // Each Backspace reports a new value, and Return adds just the end event because the text did
    // not change.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"value:Zoë", "value:Zoë😀", "value:Zoë", "value:Zo", "end:Zo"}));

    // A press elsewhere ends editing too.
    journal.clear();
    Tap(CenterOf(field->gameObject()));
    Type("x");
    Tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    // Focusing again keeps the old text and typing goes on at its end, hence "Zox". The tap at
    // (100, 100) is well outside the field, which starts at (240, 910).
    EXPECT_EQ(journal, (std::vector<std::string>{"value:Zox", "end:Zox"}));
}

TEST_F(UiInputFieldTest, SetTextFiltersByContentTypeLimitAndBrokenUtf8) {
    struct Case {
        InputContentType type;
        // Counted in characters, not bytes: three Japanese characters are nine bytes and pass a
        // limit of 3. Zero means no limit.
        int limit;
        std::string in, out;
    };
    // Each broken byte becomes one replacement character, and the limit applies afterwards: three
    // bytes of a cut-off emoji under a limit of 2 leave two. Control characters are dropped. A
    // minus sign survives at the start of an integer but nowhere else, and Alphanumeric drops
    // letters outside ASCII such as é.
    const Case cases[] = {
        {InputContentType::Standard, 0, "plain text", "plain text"},
        {InputContentType::Standard, 5, "abcdefg", "abcde"},
        {InputContentType::Standard, 3, "日本語です", "日本語"},
        {InputContentType::Standard, 0, "tab\tnew\nline\x7f", "tabnewline"},
        {InputContentType::Standard, 0, "\xff\xfeok\xc3", "\uFFFD\uFFFDok\uFFFD"},
        {InputContentType::Standard, 0, "\xc0\xaf", "\uFFFD\uFFFD"},              // overlong '/'
        {InputContentType::Standard, 0, "\xed\xa0\x80!", "\uFFFD\uFFFD\uFFFD!"},  // a lone surrogate
        {InputContentType::Standard, 2, "\xf0\x9f\x98", "\uFFFD\uFFFD"},          // cut-off emoji
        {InputContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {InputContentType::IntegerNumber, 0, "7-", "7"},
        {InputContentType::Alphanumeric, 0, "ab-c d9é", "abcd9"},
    };
    for (const Case& c : cases) {
        journal.clear();
        // Type and limit are set before the text, because the filter runs within SetText and uses
        // the values of that moment.
        field->contentType = c.type;
        field->characterLimit = c.limit;
        field->SetText(c.in);
        EXPECT_EQ(field->text(), c.out) << c.in;
        // Both events carry the filtered text, so listeners never see the raw input.
        EXPECT_EQ(journal, (std::vector<std::string>{"value:" + c.out, "end:" + c.out})) << c.in;
    }
    // Typing respects the limit as well.
    field->contentType = InputContentType::Standard;
    field->characterLimit = 4;
    field->SetTextWithoutNotify("ab");
    Tap(CenterOf(field->gameObject()));
    Type("cdef");
    // Input that is too long is cut and not refused: two of the four typed characters still fit.
    EXPECT_EQ(field->text(), "abcd");
}

// ---- layout ------------------------------------------------------------------------------

TEST_F(UiTest, HorizontalLayoutPlacesActiveChildren) {
    struct Case {
        const char* name;
        bool controlW, controlH, expandW, expandH;
        TextAnchor align;
        std::vector<Rect> want;  // relative to the group's top-left corner
    };
    // The width of 1000 less 10 of padding on both sides is 980; two gaps of 20 between three
    // children leave 940, about 313.3 for each.
    const float slot = (980.0f - 40.0f) / 3.0f;
    // Packed children take 3 * 100 + 2 * 20 = 340. In the middle they start at (1000 - 340) / 2 =
    // 330, at the right at 1000 - 10 - 340 = 650. Filling the height gives 200 - 20 = 180.
    const Case cases[] = {
        {"spread into slots",
         false,
         false,
         true,
         true,
         TextAnchor::UpperLeft,
         {{10, 10, 100, 50}, {10 + slot + 20, 10, 100, 50}, {10 + 2 * (slot + 20), 10, 100, 50}}},
        {"sized to fill",
         true,
         true,
         true,
         true,
         TextAnchor::UpperLeft,
         {{10, 10, slot, 180}, {10 + slot + 20, 10, slot, 180}, {10 + 2 * (slot + 20), 10, slot, 180}}},
        {"packed in the middle",
         false,
         false,
         false,
         false,
         TextAnchor::MiddleCenter,
         {{330, 75, 100, 50}, {450, 75, 100, 50}, {570, 75, 100, 50}}},
        {"packed lower right",
         false,
         false,
         false,
         false,
         TextAnchor::LowerRight,
         {{650, 140, 100, 50}, {770, 140, 100, 50}, {890, 140, 100, 50}}},
    };
    for (const Case& c : cases) {
        GameObject* row = Centered(c.name, canvasObject, {0, 0}, {1000, 200});
        auto* layout = row->AddComponent<HorizontalLayoutGroup>();
        layout->padding = {10, 10, 10, 10};
        layout->spacing = 20;
        layout->childControlWidth = c.controlW;
        layout->childControlHeight = c.controlH;
        layout->childForceExpandWidth = c.expandW;
        layout->childForceExpandHeight = c.expandH;
        layout->childAlignment = c.align;
        std::vector<GameObject*> kids;
        // The odd pivot of (0.2, 0.7) makes sure that children are placed by their edges; a layout
        // that set the pivot point instead would shift them all.
        for (int i = 0; i < 4; ++i)
            kids.push_back(Element("Item", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.2f, 0.7f}));
        kids[1]->SetActive(false);  // inactive children take no room
        // Keeps kids in step with the three expected rectangles.
        kids.erase(kids.begin() + 1);
        // No frame has run since the children were added, so asking for a rectangle has to give
        // the finished layout.
        Rect r = row->GetComponent<RectTransform>()->ScreenRect();
        for (size_t i = 0; i < kids.size(); ++i) {
            Rect got = kids[i]->GetComponent<RectTransform>()->ScreenRect();
            ExpectRect({got.x - r.x, got.y - r.y, got.w, got.h}, c.want[i],
                       std::string(c.name) + " #" + std::to_string(i));
        }
        row->SetActive(false);
    }
}

// ---- paged scroll view -------------------------------------------------------------------

class UiScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* view = Centered("Shop", canvasObject, {0, 0}, {1080, 600});
        scroll = view->AddComponent<ScrollRect>();
        // The content is three pages of 1080 wide and is held by its left edge, so at position 0
        // the first page fills the viewport.
        GameObject* content = Element("Content", view, {0, 0.5f}, {0, 0.5f}, {0, 0}, {3240, 600}, {0, 0.5f});
        auto* layout = content->AddComponent<HorizontalLayoutGroup>();
        layout->childControlWidth = layout->childControlHeight = true;
        scroll->content = content->GetComponent<RectTransform>();
        for (int i = 0; i < 3; ++i) {
            // Pages have no size of their own; the layout group stretches them to 1080x600.
            GameObject* page = Element("Page" + std::to_string(i), content, {0, 0}, {0, 0}, {0, 0}, {0, 0});
            page->AddComponent<Image>()->SetColor(Color(0.2f * i, 0.5f, 0.5f));
            pages.push_back(page);
        }
        buy = MakeButton("Buy", pages[1], {0, 0}, {300, 120}, &clicks);
        scroll->onPageChanged.AddListener([this](int p) { changes.push_back(p); });
        Frames(1);
    }
    // The viewport is as wide as the screen, so page i is in full view when this is 0, and one
    // page to the right when it is 1080.
    float PageLeft(int i) { return pages[i]->GetComponent<RectTransform>()->ScreenRect().x; }

    ScrollRect* scroll = nullptr;
    std::vector<GameObject*> pages;
    Button* buy = nullptr;
    int clicks = 0;
    std::vector<int> changes;
};

TEST_F(UiScrollTest, DragSnapsToTheNearestPageAndFlicksTurnOnePage) {
    ASSERT_EQ(scroll->pageCount(), 3);
    EXPECT_EQ(scroll->currentPage(), 0);
    EXPECT_NEAR(PageLeft(0), 0, 0.01f);

    // A slow drag past half a page lands on the next page.
    Drag({900, 960}, {300, 960}, 60);
    // The page number changes with the release; the 30 frames after it are for the slide into
    // place.
    EXPECT_EQ(scroll->currentPage(), 1);
    Frames(30);
    EXPECT_NEAR(PageLeft(1), 0, 0.5f);

    // A slow short drag springs back.
    Drag({500, 960}, {400, 960}, 30);
    Frames(30);
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_NEAR(PageLeft(1), 0, 0.5f);

    // A quick short flick turns the page.
    Drag({500, 960}, {420, 960}, 2);
    EXPECT_EQ(scroll->currentPage(), 2);
    Frames(30);
    EXPECT_NEAR(PageLeft(2), 0, 0.5f);

    // Past the last page the content holds at the end.
    Drag({800, 960}, {100, 960}, 10);
    Frames(30);
    EXPECT_EQ(scroll->currentPage(), 2);
    EXPECT_NEAR(PageLeft(2), 0, 0.5f);

    scroll->SetPage(0, false);
    // Checked without a frame in between: passing false makes the jump immediate.
    EXPECT_NEAR(PageLeft(0), 0, 0.5f);
    // The drag that sprang back and the one past the end add nothing, because the page did not
    // change.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 0}));
}

TEST_F(UiScrollTest, ButtonsOnPagesClickOnTapsButNotOnDragsOrWhenClippedAway) {
    scroll->SetPage(1, false);
    Frames(1);
    const Vec2 c = CenterOf(buy->gameObject());
    Tap(c);
    EXPECT_EQ(clicks, 1);

    // 300 pixels stay under half a page, so the page holds. The content follows the pointer, so
    // the release may still be over the button; the click is lost because the press was taken
    // away, not because the pointer left.
    Drag(c, {c.x - 300, c.y}, 40);  // the scroll view takes the drag over
    EXPECT_FALSE(buy->isPressed());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scroll->currentPage(), 1);
    Frames(30);

    // Scrolled off to the side the button is clipped out of the viewport.
    scroll->SetPage(0, false);
    Frames(1);
    Vec2 off = CenterOf(buy->gameObject());
    ASSERT_GT(off.x, 1080);
    // From its own page the button's centre is at 1080 + 540 = 1620; moved by -700 it is at 920,
    // so all 300 pixels of its width lie inside the viewport although its page does not.
    buy->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {
        -700, 0};  // now just left of the viewport edge
    Frames(1);
    Vec2 inView = CenterOf(buy->gameObject());
    EXPECT_LT(inView.x, 1080);
    Tap(inView);
    EXPECT_EQ(clicks, 2);
    // The viewport covers screen y 660 to 1260. At +400 the button spans 500 to 620, still on the
    // screen but clipped away, so a tap there must not count.
    buy->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {-700, 400};  // above the viewport
    Frames(1);
    Tap(CenterOf(buy->gameObject()));
    EXPECT_EQ(clicks, 2);
}

// ---- drawing -----------------------------------------------------------------------------

TEST_F(UiTest, ScreenshotShowsTheDrawnUi) {
    Start(360, 640);
    // The canvas scale is 360 / 1080 = 1/3. The panel is 960x1440 units, or 320x480 pixels
    // starting at (20, 80), which leaves a bare margin to sample.
    GameObject* panel = Element("Panel", canvasObject, {0, 0}, {1, 1}, {0, 0}, {-120, -480});
    auto* bg = panel->AddComponent<Image>();
    bg->SetColor(Color::RGB(0x2d3e50));
    bg->cornerRadius = 40;
    Button* play = MakeButton("Play", panel, {0, 300}, {600, 200}, nullptr);
    play->GetComponent<Image>()->cornerRadius = 60;
    play->GetComponent<Image>()->SetColor(Color::RGB(0x27ae60));
    GameObject* label = Element("Label", play->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = label->AddComponent<Text>();
    t->text = "PLAY";
    t->fontSize = 90;
    t->alignment = TextAnchor::MiddleCenter;
    GameObject* timer = Centered("Timer", panel, {0, -250}, {300, 300});
    auto* ring = timer->AddComponent<Image>();
    ring->imageType = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = 2;
    // With these fill settings the empty quarter is the upper left one, which the two timer
    // samples below depend on.
    ring->SetFillAmount(0.75f);
    ring->SetColor(Color::RGB(0xf1c40f));
    GameObject* faded = Centered("Faded", panel, {0, -600}, {600, 100});
    // A fully transparent group over a bright red bar: any leak of the bar would show clearly
    // against the dark panel.
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    faded->AddComponent<Image>()->SetColor(Color::RGB(0xff0000));
    Frames(1);

    const std::string path = (std::filesystem::temp_directory_path() / "pinheist_ui_test.png").string();
    auto* render = world->GetModule<RenderModule>();
    ASSERT_NE(render, nullptr);
    std::string err;
    ASSERT_TRUE(render->Screenshot(path, &err)) << err;

    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // RGBA32 fixes the byte order in memory as red, green, blue, alpha, whatever format the file
    // was loaded in.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(img, nullptr);
    // Rows are stepped by pitch because they can be padded. Coordinates are cut to whole pixels
    // and not checked, so they must lie within 360x640.
    auto pixel = [&](float x, float y) {
        const auto* p = static_cast<const Uint8*>(img->pixels) + static_cast<int>(y) * img->pitch +
                        static_cast<int>(x) * 4;
        return Color::RGB((p[0] << 16) | (p[1] << 8) | p[2]);
    };
    // A tolerance of 0.03 is about 7 steps out of 255.
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
    };
    // Sample points are canvas offsets from the screen centre (180, 320), scaled to pixels and
    // with y down. The button, 300 units up, is therefore at 320 - 300 * s = 220.
    const float s = canvas->scaleFactor();                                         // 1/3
    EXPECT_TRUE(near(pixel(180 + 400 * s, 320 + 500 * s), Color::RGB(0x2d3e50)));  // panel
    EXPECT_TRUE(
        near(pixel(180 - 250 * s, 320 - 300 * s), Color::RGB(0x27ae60)));  // button, left of the label
    EXPECT_TRUE(
        near(pixel(180 + 60 * s, 320 + 250 * s + 60 * s), Color::RGB(0xf1c40f)));  // timer, lower right
    EXPECT_TRUE(
        near(pixel(180 - 60 * s, 320 + 250 * s - 60 * s), Color::RGB(0x2d3e50)));  // timer's empty quarter
    EXPECT_TRUE(near(pixel(180, 320 + 600 * s), Color::RGB(0x2d3e50)));  // the faded bar is invisible
    EXPECT_TRUE(near(pixel(8, 8), Color::Black()));                      // outside the rounded panel
    SDL_FreeSurface(img);
}

}  // namespace
