/*
 * Plays pins through injected touches in a small level, ticking the world at 60 frames per second
 * and reading back state, position and log lines. An injected pointer event takes effect in the
 * following Frame, so the helpers pair the two. The pull permission, allowMovingPin on the game
 * manager, is shared by all pins: the touch gate opens it on touch-down and closes it on release,
 * and a pull by sweep spends it. A pull takes distance × 0.5 / speed seconds to reach the marker
 * and settles 0.5 s later, which is where the waiting times come from. Further tests cover
 * clipping, dragging and rails.
 */
#include "gameplay/Pin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SortingGroup.h"
#include "gameplay/Character.h"
#include "gameplay/PinClip.h"
#include "gameplay/PinDynamic.h"
#include "gameplay/PinMoving.h"
#include "gameplay/PinNormal.h"
#include "gameplay/Railway.h"
#include "tests/support/FreshState.h"
#include "tests/support/IdleManagers.h"

namespace {

using eng::GameObject;
using eng::Input;
using eng::Vec3;

// The fixed step of the simulated clock; 60 frames make one second, so time in these tests does
// not depend on the machine.
constexpr float kFrame = 1.0f / 60.0f;

// Opens the pull permission on every touch-down and closes it on release, in its per-frame
// update, as the game's swipe trail does.
class PinTestTouchGate : public eng::Component {
    ENG_COMPONENT(PinTestTouchGate)
    void OnUpdate() override {
        // Outside play the gate leaves the permission as it is, so a test that sets it by hand
        // keeps its value.
        GameManager* gm = GameManager::Instance.get();
        if (!gm || gm->currentGameState != GameState::PLAYING) return;
        if (Input::GetMouseButtonDown(0)) gm->allowMovingPin = true;
        // Checked after the press, so a touch that goes down and up within one frame ends with the
        // permission closed.
        if (Input::GetMouseButtonUp(0)) gm->allowMovingPin = false;
    }
};

// Counts captured lines that contain the text, not occurrences: a line holding it twice adds 1.
// The count covers everything logged since the last ClearCapture.
int CountLines(const std::string& needle) {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.text.find(needle) != std::string::npos;
    return n;
}

// A level in play seen by a camera of 192 screen pixels per world unit, with the game's managers
// registered but idle (their own hooks do not run), a main character and the touch gate.
class PinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        world_ = std::make_unique<eng::World>();
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().SetPosition({0, 0, -10});
        // Half the view height in world units: 1920 pixels over 10 units gives the 192 pixels per
        // unit.
        cam->AddComponent<eng::Camera>()->orthographicSize = 5;

        const testsupport::IdleManagers m = testsupport::StartIdleManagers();
        gm_ = m.gm;
        levelObject_ = m.levelObject;
        GameObject* hero = GameObject::Create("Character", levelObject_);
        // Inactive while its fields are filled in, so that activation already finds the role,
        // direction and position in place.
        hero->SetActive(false);
        main_ = hero->AddComponent<Character>();
        main_->IsMainCharacter = true;
        main_->currentMovingDirection = MovingDirection::RIGHT;
        hero->transform().SetPosition({0, -4, 0});
        hero->SetActive(true);

        GameObject::Create("TouchGate")->AddComponent<PinTestTouchGate>();
        // One frame lets the start-up work run, and clearing the log afterwards keeps its lines
        // out of the tests' counts.
        Frame();
        eng::Log::ClearCapture();
    }
    // The world goes before the managers are reset, so its objects are destroyed while that state
    // is still in place.
    void TearDown() override {
        world_.reset();
        Reset();
    }
    static void Reset() { testsupport::ResetManagers(); }

    void Frame() { world_->Tick(kFrame); }
    void Run(float seconds) {
        // The small margin absorbs rounding in the summed time, which could otherwise add a frame:
        // 0.1 s is 6 frames. Times between frames round up, so 0.38 s runs 23 frames.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame)
            Frame();
    }
    // A pin from its template, placed in the level, after its first frame.
    template <class T>
    T* Spawn(const std::string& templateName, Vec3 at) {
        // The pin is placed before its first frame, since its start and end world positions must
        // reflect where it stands. T may be the base class Pin when a test handles several kinds
        // alike. A missing template or component gives null.
        auto original = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(original) << templateName;
        if (!original) return nullptr;
        GameObject* pin = eng::Instantiate(original.get(), levelObject_);
        pin->transform().SetPosition(at);
        Frame();
        T* component = pin->GetComponent<T>();
        EXPECT_NE(component, nullptr) << templateName;
        return component;
    }
    // Screen y grows downwards: with the camera at the origin, world y 2 lies at 960 − 2 × 192 =
    // 576 pixels.
    static eng::Vec2 Screen(Vec3 world) { return eng::Camera::main()->WorldToScreen(world); }
    // A point on the shaft of a pin whose handle end sits at `pinAt`.
    static eng::Vec2 OnShaft(Vec3 pinAt) { return Screen(pinAt + Vec3{1, 0, 0}); }
    static eng::Vec2 Empty() { return Screen({3.5f, 4, 0}); }

    // A tap on an empty spot opens the permission for the touch that stays down.
    void TouchDownOnEmpty() {
        Input::InjectPointerDown(Empty());
        Frame();
    }
    // Moves the pointer without changing whether it is down, then runs the frame in which a pin
    // under it can react to the hover.
    void SweepTo(eng::Vec2 screen) {
        Input::InjectPointerMove(screen);
        Frame();
    }
    void Lift() {
        // Releases where the pointer already is, so lifting does not sweep over another pin. The
        // frame that follows lets the gate see the release.
        Input::InjectPointerUp(Input::mousePosition());
        Frame();
    }

    std::unique_ptr<eng::World> world_;
    // These three point to objects owned by world_ and are dangling once TearDown has reset it.
    GameManager* gm_ = nullptr;
    GameObject* levelObject_ = nullptr;
    Character* main_ = nullptr;
};

TEST_F(PinTest, FirstFrameLaysOutThePinAndMakesItGround) {
    PinNormal* pin = Spawn<PinNormal>("PinNormal", {1, 2, 0});
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->gameObject()->tag(), "Ground");
    EXPECT_EQ(pin->_collider2D.get(), pin->GetComponent<eng::Collider2D>());
    EXPECT_NEAR(pin->_startWorldPosition.x, 1, 1e-4f);
    // The template's end marker lies 2.4 to the left of the pin, so a pin placed at x 1 ends at
    // −1.4.
    EXPECT_NEAR(pin->_endWorldPosition.x, 1 - 2.4f, 1e-4f);
    EXPECT_NE(pin->gameObject()->name().find("Pin"), std::string::npos);

    // Re-laying out for a longer pin stretches the shaft and moves the tail beyond it.
    pin->pinLength = 2;
    // Setting pinLength alone moves nothing; the parts are laid out again by this call. For length
    // 2 the shaft is scaled to 2 × 1.3356 = 2.6712 and centred at x 2, with the tail just past 4.
    pin->ReDrawPin();
    EXPECT_NEAR(pin->pinBody->transform().localScale().y, 2 * 1.3356f, 1e-4f);
    EXPECT_NEAR(pin->pinBody->transform().localPosition().x, 2, 1e-4f);
    const Vec3 tail = pin->pinTail->transform().localPosition();
    EXPECT_NEAR(tail.x, 4.05f, 1e-4f);
    EXPECT_NEAR(tail.y, 0, 1e-4f);
    EXPECT_NEAR(tail.z, -0.011f, 1e-4f);
}

TEST_F(PinTest, TouchSlidesAOneTouchPinToItsEndThenSettles) {
    PinNormal* pin = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    ASSERT_TRUE(pin);
    pin->endPosition->transform().SetLocalPosition({-3, 0, 0});  // marker distance 3
    // The pin took its end position on its first frame inside Spawn, so moving the marker
    // afterwards has to be followed by this update.
    pin->_endWorldPosition = pin->endPosition->transform().position();

    // The press comes before the touch opens the permission; the hover takes the pin a frame later.
    Input::InjectPointerDown(OnShaft({0, 0, 0}));
    Frame();
    EXPECT_EQ(pin->state, PinState::START_POS);
    EXPECT_TRUE(gm_->allowMovingPin);
    Frame();
    EXPECT_EQ(pin->state, PinState::MOVING);
    // The hover that took the pin has spent the permission, so the same touch cannot pull another
    // one.
    EXPECT_FALSE(gm_->allowMovingPin);
    EXPECT_EQ(CountLines("PlayFxSound with name: PIN_NORMAL"), 1);

    // Slide time is 3 × 0.5 / 2 = 0.75 s. The checks fall on both sides of it, at 0.70 s and 0.80
    // s.
    Run(0.70f);
    EXPECT_GT(pin->transform().position().x, -3 + 1e-3f);  // speed 2: arrives after 0.75 s
    Run(0.10f);
    EXPECT_NEAR(pin->transform().position().x, -3, 1e-4f);
    // Brings the total to about 1.18 s, still short of the settle at 0.75 + 0.5 = 1.25 s; the next
    // run goes past it.
    Run(0.38f);
    EXPECT_EQ(pin->state, PinState::MOVING);  // settles 1.25 s after the pull
    Run(0.10f);
    EXPECT_EQ(pin->state, PinState::END_POS);
    EXPECT_FALSE(gm_->allowMovingPin);  // taken by the sweep: the touch stays spent

    // It has left the level by then: a touch where it stood finds nothing.
    EXPECT_FALSE(pin->gameObject()->activeSelf());
    // A new touch is needed here: the old one is spent, and would prove nothing about whether the
    // pin can still be hit.
    Lift();
    Input::InjectPointerDown(OnShaft({-3, 0, 0}));
    Frame();
    Frame();
    EXPECT_EQ(pin->state, PinState::END_POS);
    EXPECT_EQ(CountLines("PlayFxSound with name: PIN_NORMAL"), 1);
}

TEST_F(PinTest, APulledPinSlidesOnOutOfSightAndIsSwitchedOffWithItsBlockingSlideUnchanged) {
    GameObject* fxHolder = GameObject::Create("Fx");
    fxHolder->SetActive(false);
    // The holder is never activated, so the instance is filled in by hand for the pin to find.
    FxManager::Instance = fxHolder->AddComponent<FxManager>();
    PinNormal* pin = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    ASSERT_TRUE(pin);
    pin->endPosition->transform().SetLocalPosition({-3, 0, 0});  // distance 3, speed 2: 0.75 s
    pin->_endWorldPosition = pin->endPosition->transform().position();
    GameObject* body = pin->pinBody.get();
    const Vec3 bodyRest = body->transform().localPosition();

    gm_->allowMovingPin = true;
    // Called directly instead of through the input, so the pull starts at a known moment and t
    // below counts from it.
    pin->OnPointerHover();
    // The touch answers at once: a spark in the level at the handle, and the art wobbles.
    GameObject* spark = nullptr;
    // Searches by part of the name among the level's direct children, so the spark must be
    // parented to the level and not to the pin, which is about to move.
    for (size_t i = 0; i < levelObject_->childCount(); ++i)
        if (levelObject_->child(i)->name().find("Fx_PinSpark") != std::string::npos)
            spark = levelObject_->child(i);
    ASSERT_NE(spark, nullptr);
    EXPECT_NEAR(spark->transform().position().x, -0.3f, 1e-4f);
    Frame();
    Frame();
    EXPECT_NE(body->transform().localPosition().y, bodyRest.y);

    // The part that clears the way is the slide it always was: ease OutSine to the end marker,
    // its collider moving with it.
    float t = 2 * kFrame;
    // Samples each frame against −3 × sin(t / 0.75 × π / 2): at 0.5 s that is −3 × 0.866 = −2.6.
    // From 0.75 s on the pin must rest at −3. The check precedes Frame because t already includes
    // the two frames run above.
    for (; t < 0.8f - 1e-4f; t += kFrame) {
        const float expected = t >= 0.75f ? -3.0f : -3.0f * std::sin(t / 0.75f * 1.5707963f);
        EXPECT_NEAR(pin->transform().position().x, expected, 2e-3f) << "at " << t << " s";
        Frame();
    }
    EXPECT_NEAR(pin->transform().position().x, -3, 1e-4f);
    EXPECT_TRUE(pin->gameObject()->activeSelf());
    EXPECT_TRUE(pin->_collider2D->enabled()) << "still a wall at its end marker";
    // Compared for equality, not closeness: a wobble that left even a small offset would fail
    // here.
    EXPECT_EQ(body->transform().localPosition().y, bodyRest.y);  // the wobble has ended exactly

    // Then it slides on along the pull, past its whole length, fades, and is switched off
    // before it settles; the settle itself keeps its time.
    Run(0.1f);
    // About 0.9 s after the pull, so the collider must be switched off soon after the end marker
    // is reached and before the pin fades out.
    EXPECT_FALSE(pin->_collider2D->enabled()) << "sliding on, it shoves nothing";
    Run(0.25f);
    EXPECT_FALSE(pin->gameObject()->activeSelf());
    // Beyond −5.5, so it has travelled more than 2.5 past its marker before being switched off.
    EXPECT_LT(pin->transform().position().x, -3 - 2.5f);
    // The argument includes inactive objects in the search; the pin is switched off by now and
    // would not be found otherwise.
    EXPECT_EQ(pin->GetComponentInChildren<eng::ShapeRenderer>(true)->color.a, 0);
    EXPECT_EQ(pin->state, PinState::MOVING);
    // Reaches about 1.3 s in total, past the settle at 1.25 s. The pin settles although its object
    // is already inactive.
    Run(0.15f);
    EXPECT_EQ(pin->state, PinState::END_POS);
    EXPECT_EQ(CountLines("left the level"), 1);
    // The instance is static and outlives this test's world, so it is cleared before the component
    // goes.
    FxManager::Instance.Reset();
}

// A one-touch pin standing upright at the origin, pulled up by 2.4 with its handle first (as
// the levels place the pins under a ceiling), after its first frame.
PinNormal* SpawnUpright(GameObject* level, eng::World& world) {
    auto original = eng::Resources::LoadTemplate("PinNormal");
    if (!original) return nullptr;
    GameObject* pin = eng::Instantiate(original.get(), level);
    // Turning by −90 degrees about z maps the local pull direction (−1, 0) to (0, 1), so the end
    // marker 2.4 along it lands at y 2.4. This comes before the tick so that the first frame
    // records the turned markers.
    pin->transform().SetLocalEulerAngles({0, 0, -90});
    world.Tick(kFrame);
    return pin->GetComponent<PinNormal>();
}

// Makes a still obstacle: a box collider centred at the given point, with no rigidbody. Its lower
// face is at centre.y − size.y / 2.
GameObject* Block(GameObject* level, const char* name, eng::Vec2 centre, eng::Vec2 size) {
    GameObject* g = GameObject::Create(name, level);
    g->transform().SetPosition({centre.x, centre.y, 0});
    g->AddComponent<eng::BoxCollider2D>()->size = size;
    return g;
}

// The highest point of the pin's art.
float ArtTop(const Pin& pin) {
    // Starts far below the level, so the first renderer with bounds replaces it. Renderers without
    // bounds are skipped, and a pin with none would return the start value.
    float top = -1e9f;
    for (eng::Renderer* r : pin.gameObject()->GetComponentsInChildren<eng::Renderer>()) {
        eng::Rect b;
        if (r->GetWorldBounds(b)) top = std::max(top, b.y + b.h);
    }
    return top;
}

TEST_F(PinTest, APulledPinIsCutOffWhereItSlidesIntoTheBlockInItsWayOrLeavesTheFrame) {
    struct Case {
        const char* what;
        std::vector<std::pair<eng::Vec2, eng::Vec2>> blocks;  // centre, size
        bool frame;                                           // frame walls up to y 5
        bool dynamic;                                         // the first block is a falling body
        // NAN and INFINITY serve as markers because neither is a usable height; they are tested
        // with isnan and isinf, since NAN compares unequal even to itself.
        float expected;                                       // NAN: the art top at rest; INFINITY: no cut
    } cases[] = {
        {"a ceiling ahead: its lower face", {{{0, 2.2f}, {4, 0.4f}}}, false, false, 2.0f},
        {"the nearer of two blocks", {{{0, 3.2f}, {4, 0.4f}}, {{0, 2.2f}, {4, 0.4f}}}, false, false, 2.0f},
        {"the handle already in a block: where the art ends", {{{0, 0.6f}, {4, 1.2f}}}, false, false, NAN},
        {"blocks beside the path or behind it do not count",
         {{{2, 2.2f}, {1, 0.4f}}, {{0, -3}, {4, 0.4f}}},
         false,
         false,
         INFINITY},
        {"nothing in the way: the top of the frame", {}, true, false, 5.0f},
        {"a ceiling above the frame's top: the frame", {{{0, 6.2f}, {4, 0.4f}}}, true, false, 5.0f},
        {"a falling body is no block", {{{0, 2.2f}, {4, 0.4f}}}, false, true, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> made;
        for (const auto& [centre, size] : c.blocks)
            made.push_back(Block(levelObject_, "Block", centre, size));
        // The rigidbody turns the first block into a moving body. Without gravity it stays in the
        // path, so it can be passed over for its kind and not because it fell away.
        if (c.dynamic) made.front()->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
        if (c.frame) {
            // The walls are 10 high and centred on y 0, so their tops are at 5, the height where a
            // pin with nothing nearer must be cut.
            made.push_back(Block(levelObject_, "WallLeft", {-4.2f, 0}, {0.4f, 10}));
            made.push_back(Block(levelObject_, "WallRight", {4.2f, 0}, {0.4f, 10}));
        }
        PinNormal* pin = SpawnUpright(levelObject_, *world_);
        ASSERT_TRUE(pin);
        ASSERT_NEAR(pin->_endWorldPosition.y, 2.4f, 1e-4f);
        // Measured before the pull, because the case that starts with its handle inside a block
        // expects the cut at the resting art's top.
        const float artTop = ArtTop(*pin);
        gm_->allowMovingPin = true;
        pin->OnPointerHover();
        auto* begin = pin->GetComponent<PinClipBegin>();
        // With nothing to cut against, the pull must not add the clipping component at all.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(begin, nullptr);
        } else {
            ASSERT_NE(begin, nullptr);
            // Axis 1 with sign 1 means the cut lies along y in the upward direction. Its limit is
            // the near face of the block: 2.2 − 0.4 / 2 = 2.0.
            EXPECT_EQ(begin->cut.axis, 1);
            EXPECT_EQ(begin->cut.sign, 1);
            EXPECT_NEAR(begin->cut.limit, std::isnan(c.expected) ? artTop : c.expected, 1e-3f);
        }
        // Pin and blocks both go, as leftovers would stand in the path of the next case's pin.
        eng::DestroyImmediate(pin->gameObject());
        for (GameObject* g : made)
            eng::DestroyImmediate(g);
    }
}

TEST_F(PinTest, APinPulledUpThroughACeilingIsNotDrawnAboveIt) {
    GameObject* ceiling = Block(levelObject_, "Ceiling", {0, 2.2f}, {4, 0.4f});
    auto* ceilingArt = ceiling->AddComponent<eng::ShapeRenderer>();
    ceilingArt->size = {4, 0.4f};
    ceilingArt->sortingOrder = 1;
    PinNormal* pin = SpawnUpright(levelObject_, *world_);
    ASSERT_TRUE(pin);
    gm_->allowMovingPin = true;
    pin->OnPointerHover();
    // The slide over 2.4 takes 0.6 s, so by now the pin has passed its marker but is still active,
    // and has something to draw above the ceiling.
    Run(0.9f);  // at its end marker: most of it lies above the ceiling's lower face at y 2
    ASSERT_TRUE(pin->gameObject()->activeSelf());
    ASSERT_GT(ArtTop(*pin), 3.0f);

    eng::Camera* cam = eng::Camera::main();
    const eng::RenderContext ctx{cam->WorldToScreenMatrix(), 1080, 1920, cam->UnitsToPixels(), cam};
    std::vector<eng::Renderer*> all = levelObject_->GetComponentsInChildren<eng::Renderer>();
    eng::DrawList list;
    // Drawn in sorted order because the clip markers are renderers too, and which commands they
    // affect depends on when they are drawn. A clip leaking beyond the pin would show up on the
    // ceiling.
    for (eng::Renderer* r : eng::SortForDrawing(all)) {
        // Commands are appended, so those from this index on belong to the renderer just drawn.
        const size_t before = list.commands().size();
        r->Draw(list, ctx);
        const bool pinArt =
            r->gameObject() != ceiling && !dynamic_cast<PinClipBegin*>(r) && !dynamic_cast<PinClipEnd*>(r);
        for (size_t i = before; i < list.commands().size(); ++i) {
            const auto& cmd = list.commands()[i];
            if (!pinArt) {
                EXPECT_FALSE(cmd.hasClip) << r->gameObject()->name() << " is drawn whole";
                continue;
            }
            ASSERT_TRUE(cmd.hasClip) << r->gameObject()->name();
            // The clip starts at pixel 576, which is world y 2, and must reach the bottom of the
            // 1920-pixel screen, so the cut removes just what lies above the ceiling's lower face.
            EXPECT_NEAR(cmd.clip.y, Screen({0, 2, 0}).y, 0.5f) << "cut at the ceiling's lower face";
            EXPECT_GE(cmd.clip.y + cmd.clip.h, 1920.0f);
        }
    }
    EXPECT_NE(pin->GetComponent<eng::SortingGroup>(), nullptr);
}

TEST_F(PinTest, MovingAndDraggedPinsAnswerTheTouchButStayInTheLevel) {
    struct Case {
        const char* kind;
        Vec3 at;
    } cases[] = {{"PinMoving", {0, -2, 0}}, {"PinDynamic", {0, 2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Pin* pin = Spawn<Pin>(c.kind, c.at);
        ASSERT_TRUE(pin);
        GameObject* handle = pin->gameObject()->FindChild("Handle");
        ASSERT_NE(handle, nullptr);
        // Kept for an exact comparison later, since the touch effect shifts the handle and must
        // put it back without any remainder.
        const Vec3 rest = handle->transform().localPosition();
        gm_->allowMovingPin = true;
        Input::InjectPointerDown(OnShaft(c.at));
        // Two frames: the first takes the touch, the second gives the effect time to move the
        // handle off its rest height.
        Frame();
        Frame();
        EXPECT_NE(handle->transform().localPosition().y, rest.y) << "the touch shows on the pin";
        Lift();
        Run(2.0f);
        EXPECT_TRUE(pin->gameObject()->activeSelf());
        EXPECT_EQ(handle->transform().localPosition().y, rest.y);
        EXPECT_EQ(handle->transform().localPosition().x, rest.x);
        // The log is not cleared between the cases, so this covers every pin handled so far.
        EXPECT_EQ(CountLines("left the level"), 0);
    }
}

TEST_F(PinTest, SettleTimeFollowsMarkerDistanceAndSpeed) {
    struct Case {
        float distance, speed, settle;
        bool speedError;
    };
    // Settle times follow distance × 0.5 / speed + 0.5: 3 at speed 2 gives 1.25 s, and distance 0
    // leaves the bare 0.5 s. Speeds of 0 and −1 are replaced by 2, so distance 2 gives 1.0 s in
    // both.
    for (const Case& c : {Case{3, 2, 1.25f, false}, Case{0, 2, 0.5f, false}, Case{2, 0, 1.0f, true},
                          Case{2, -1, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " speed " << c.speed);
        PinNormal* pin = Spawn<PinNormal>("PinNormal", {0, 0, 0});
        ASSERT_TRUE(pin);
        pin->speed = c.speed;
        pin->endPosition->transform().SetLocalPosition({-c.distance, 0, 0});
        pin->_endWorldPosition = pin->endPosition->transform().position();
        gm_->allowMovingPin = true;
        // Clears the earlier cases' lines, so the speed message is counted for this pull alone.
        eng::Log::ClearCapture();
        pin->OnPointerHover();
        EXPECT_EQ(CountLines("is not above 0; pulling at 2"), c.speedError ? 1 : 0);
        // Looks 0.05 s before and after the expected time, which leaves room for whole frames
        // while still pinning down the settle.
        Run(c.settle - 0.05f);
        EXPECT_EQ(pin->state, PinState::MOVING);
        Run(0.1f);
        EXPECT_EQ(pin->state, PinState::END_POS);
        // Gone by then: slid on past its end marker and switched off.
        EXPECT_FALSE(pin->gameObject()->activeSelf());
        // Holds for distance 0 as well: the pin has no way to go to its marker but still slides
        // out of the level.
        EXPECT_LT(pin->transform().position().x, -c.distance - 2.5f);
        eng::DestroyImmediate(pin->gameObject());
    }
}

TEST_F(PinTest, ASweepPullsOnePinPerTouch) {
    PinNormal* a = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    PinNormal* b = Spawn<PinNormal>("PinNormal", {0, -2, 0});
    ASSERT_TRUE(a && b);
    TouchDownOnEmpty();
    SweepTo(OnShaft({0, 0, 0}));
    EXPECT_EQ(a->state, PinState::MOVING);
    SweepTo(OnShaft({0, -2, 0}));
    // The finger stays on the second pin well past the first one's settle at 1.1 s. It must remain
    // untouched, because a pull by sweep does not hand the permission back.
    Run(2.0f);  // even after the first pull has settled
    EXPECT_EQ(a->state, PinState::END_POS);
    EXPECT_EQ(b->state, PinState::START_POS);

    // Lifted and put down again: the new touch may take the other pin.
    Lift();
    Input::InjectPointerDown(OnShaft({0, -2, 0}));
    Frame();
    Frame();
    EXPECT_EQ(b->state, PinState::MOVING);
}

TEST_F(PinTest, APressedPinReopensThePermissionWhenItSettlesWhileTheFingerIsDown) {
    PinNormal* a = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    PinNormal* b = Spawn<PinNormal>("PinNormal", {0, -2, 0});
    ASSERT_TRUE(a && b);
    gm_->allowMovingPin = true;  // already open when the press arrives
    Input::InjectPointerDown(OnShaft({0, 0, 0}));
    Frame();
    EXPECT_EQ(a->state, PinState::MOVING);  // taken by the press
    // The touch gate runs after the press in a frame and reopens the permission; where it runs
    // first, the press pull is what leaves it closed.
    gm_->allowMovingPin = false;
    // The finger now rests on the second pin with the permission closed, so this pin can move only
    // once the first pull reopens it.
    SweepTo(OnShaft({0, -2, 0}));
    Run(0.9f);  // 2.4 / 4 + 0.5 = 1.1 s to settle
    EXPECT_EQ(b->state, PinState::START_POS);
    // The total passes 1.1 s here. The second pin starts without another pointer event, as the
    // resting finger still hovers over it, and has not had time to settle.
    Run(0.4f);
    EXPECT_EQ(a->state, PinState::END_POS);
    EXPECT_EQ(b->state, PinState::MOVING);  // swept once the press pull re-armed the touch
}

TEST_F(PinTest, APressedPullReArmsWhenItSettlesEvenAfterTheFingerLifted) {
    // A press-pull re-opens the permission on completion whether or not the finger is still
    // down; a sweep-pull never does.
    struct Case {
        const char* what;
        const char* kind;
    } cases[] = {{"normal pin", "PinNormal"}, {"moving pin", "PinMoving"}};
    // Each kind is pulled twice, first by a press and then by a sweep, with everything else alike,
    // so the difference in the permission afterwards comes from how the pull began.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pin* a = Spawn<Pin>(c.kind, {0, 0, 0});
        ASSERT_TRUE(a);
        gm_->allowMovingPin = true;
        Input::InjectPointerDown(OnShaft({0, 0, 0}));
        Frame();
        ASSERT_EQ(a->state, PinState::MOVING);
        Lift();
        EXPECT_FALSE(gm_->allowMovingPin) << "the lift closes it";
        Run(2.0f);
        EXPECT_EQ(a->state, PinState::END_POS);
        EXPECT_TRUE(gm_->allowMovingPin) << "the pull came from the press";

        // Taken by a sweep: it stays closed after the pull settles.
        eng::DestroyImmediate(a->gameObject());
        // The lifted pointer rests elsewhere, so the new pin is not taken by a hover as it appears.
        Input::InjectPointerMove(Empty());
        Pin* swept = Spawn<Pin>(c.kind, {0, 0, 0});
        TouchDownOnEmpty();
        SweepTo(OnShaft({0, 0, 0}));
        ASSERT_EQ(swept->state, PinState::MOVING);
        // Well past the settle with the finger still down, so a closed permission here is due to
        // the sweep and not to a release.
        Run(2.0f);
        EXPECT_FALSE(gm_->allowMovingPin);
        Lift();
        eng::DestroyImmediate(swept->gameObject());
    }
}

TEST_F(PinTest, ANewTouchMovesASecondPinWhileTheFirstStillSlides) {
    PinNormal* a = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    PinNormal* b = Spawn<PinNormal>("PinNormal", {0, -2, 0});
    ASSERT_TRUE(a && b);
    TouchDownOnEmpty();
    SweepTo(OnShaft({0, 0, 0}));
    ASSERT_EQ(a->state, PinState::MOVING);
    // The release closes the permission and the next touch-down opens a new one. Only a few frames
    // pass, far fewer than the 1.1 s the first pin needs, so both are moving at the end.
    Lift();
    Input::InjectPointerDown(OnShaft({0, -2, 0}));
    Frame();
    Frame();
    EXPECT_EQ(a->state, PinState::MOVING);
    EXPECT_EQ(b->state, PinState::MOVING);
}

TEST_F(PinTest, PinsIgnoreTouchesOutsidePlay) {
    PinNormal* normal = Spawn<PinNormal>("PinNormal", {0, 0, 0});
    PinMoving* moving = Spawn<PinMoving>("PinMoving", {0, -2, 0});
    PinDynamic* dynamic = Spawn<PinDynamic>("PinDynamic", {0, 2, 0});
    ASSERT_TRUE(normal && moving && dynamic);
    for (GameState s : {GameState::PREPARE, GameState::STOP}) {
        gm_->currentGameState = s;
        for (Vec3 at : {Vec3{0, 0, 0}, Vec3{0, -2, 0}, Vec3{0, 2, 0}}) {
            // Opened by hand, as the gate does nothing outside play. With the permission granted,
            // the game state is the one thing left that can hold the pins.
            gm_->allowMovingPin = true;
            Input::InjectPointerDown(OnShaft(at));
            Frame();
            // The move of 0.5 upwards is there for the dragged pin, which would follow it if it
            // accepted the touch.
            SweepTo(OnShaft(at + Vec3{0, 0.5f, 0}));
            Lift();
        }
    }
    // The state is still STOP, so this also catches a pull that was merely delayed.
    Run(2.0f);
    EXPECT_EQ(normal->state, PinState::START_POS);
    EXPECT_EQ(moving->state, PinState::START_POS);
    EXPECT_NEAR(dynamic->transform().position().y, 2, 1e-4f);
    EXPECT_EQ(CountLines("PlayFxSound"), 0);
}

TEST_F(PinTest, KeyPinsStartTheMainCharacterOnTheirFirstPullOnly) {
    ASSERT_FALSE(main_->allowMoving);
    PinNormal* key = Spawn<PinNormal>("PinKey", {0, 0, 0});
    ASSERT_TRUE(key && key->isKeyPin);
    EXPECT_EQ(key->type, PinType::KEY);
    TouchDownOnEmpty();
    SweepTo(OnShaft({0, 0, 0}));
    EXPECT_TRUE(main_->allowMoving);
    EXPECT_EQ(main_->currentMovingDirection, MovingDirection::RIGHT);
    // The key is spent by the first pull, which is what keeps later pulls from starting the
    // character again.
    EXPECT_FALSE(key->isKeyPin);

    // Set back by hand, so that a second start would be visible.
    main_->allowMoving = false;
    Run(2.0f);
    Lift();
    // The pulled key pin has left the level; pulled once more (by hand), it is no longer a key.
    gm_->allowMovingPin = true;
    // The pin's object is switched off after its first pull, out of reach of the pointer, so the
    // hover is called directly.
    key->OnPointerHover();
    ASSERT_EQ(key->state, PinState::MOVING);
    EXPECT_FALSE(main_->allowMoving);
    Run(2.0f);

    PinMoving* movingKey = Spawn<PinMoving>("PinMoving", {0, -2, 0});
    ASSERT_TRUE(movingKey);
    // Being a key depends on this flag and not on the kind of pin, so a moving pin can start the
    // character too.
    movingKey->isKeyPin = true;
    TouchDownOnEmpty();
    SweepTo(OnShaft({0, -2, 0}));
    EXPECT_TRUE(main_->allowMoving);
    EXPECT_FALSE(movingKey->isKeyPin);
    Lift();

    main_->allowMoving = false;
    PinDynamic* draggedKey = Spawn<PinDynamic>("PinDynamic", {0, 2, 0});
    ASSERT_TRUE(draggedKey);
    // A dragged pin is the exception: it is moved without being pulled, so it neither starts the
    // character nor spends the flag.
    draggedKey->isKeyPin = true;
    Input::InjectPointerDown(OnShaft({0, 2, 0}));
    Frame();
    SweepTo(OnShaft({0, 2.5f, 0}));
    Lift();
    EXPECT_FALSE(main_->allowMoving);
    EXPECT_TRUE(draggedKey->isKeyPin);
}

TEST_F(PinTest, AKeyPinWithoutAMainCharacterIsReportedAndSpent) {
    // Empties the level's reference while the character object itself stays, so the pin has nobody
    // to start. The pull must go ahead regardless and log the problem once.
    LevelManager::Instance->currentLevel->mainCharacter.Reset();
    PinNormal* key = Spawn<PinNormal>("PinKey", {0, 0, 0});
    ASSERT_TRUE(key);
    TouchDownOnEmpty();
    SweepTo(OnShaft({0, 0, 0}));
    EXPECT_EQ(key->state, PinState::MOVING);
    EXPECT_FALSE(key->isKeyPin);
    EXPECT_EQ(CountLines("no main character to start"), 1);
}

TEST_F(PinTest, AMovingPinGoesToTheOtherMarkerOnEachPull) {
    PinMoving* pin = Spawn<PinMoving>("PinMoving", {0, 0, 0});
    ASSERT_TRUE(pin);
    // Below the minimum a moving pin accepts; the first pull is expected to raise it to 2.
    pin->speed = 1;
    const struct {
        PinState settled;
        float x;
    } pulls[] = {{PinState::END_POS, -2.4f}, {PinState::START_POS, 0}, {PinState::END_POS, -2.4f}};
    for (const auto& pull : pulls) {
        TouchDownOnEmpty();
        // Aims at where the pin stands now, since it starts each pull from the marker the previous
        // one took it to.
        SweepTo(OnShaft(pin->transform().position()));
        EXPECT_EQ(pin->state, PinState::MOVING);
        EXPECT_FLOAT_EQ(pin->speed, 2);  // raised at the first pull and kept
        Run(1.05f);                      // 2.4 × 0.5 / 2 + 0.5 = 1.1 s
        EXPECT_EQ(pin->state, PinState::MOVING);
        Run(0.1f);
        EXPECT_EQ(pin->state, pull.settled);
        EXPECT_NEAR(pin->transform().position().x, pull.x, 1e-4f);
        // Ends the touch, so the next round begins with a fresh permission; a pull by sweep has
        // spent this one.
        Lift();
    }
    EXPECT_EQ(CountLines("PlayFxSound with name: PULL_PIN"), 3);
}

TEST_F(PinTest, ADraggedPinFollowsTheFingerWithinItsMarkers) {
    struct Case {
        PinDynamicType type;
        Vec3 axis;  // unit step along the drag axis
    };
    for (const Case& c :
         {Case{PinDynamicType::VERTICAL, {0, 1, 0}}, Case{PinDynamicType::HORIZONTAL, {1, 0, 0}}}) {
        SCOPED_TRACE(ToString(c.type));
        PinDynamic* pin = Spawn<PinDynamic>("PinDynamic", {-1, 0, 0});
        ASSERT_TRUE(pin);
        pin->pinDynamicType = c.type;
        // Puts the end marker 2 units from the start along the tested axis, so valid drag
        // distances run from 0 to 2.
        pin->_endWorldPosition = pin->_startWorldPosition + c.axis * 2;
        // The finger grips the pin off its origin. The pin must keep that offset and follow the
        // finger's movement, not jump to the finger.
        const Vec3 grip = Vec3{-1, 0, 0} + Vec3{0.5f, 0.05f, 0};
        eng::Log::ClearCapture();

        Input::InjectPointerDown(Screen(grip));
        Frame();
        const float along[] = {1.0f, 2.6f, 1.5f, -0.4f, 0.0f};
        // A position outside the markers is ignored, not clamped: at 2.6 the pin stays at 1.0
        // instead of going to 2, and at −0.4 it stays at 1.5. The markers themselves are allowed,
        // as the last step to 0 shows.
        const float expected[] = {1.0f, 1.0f, 1.5f, 1.5f, 0.0f};
        for (size_t i = 0; i < 5; ++i) {
            SweepTo(Screen(grip + c.axis * along[i]));
            const Vec3 at = pin->transform().position() - Vec3{-1, 0, 0};
            EXPECT_NEAR(c.type == PinDynamicType::VERTICAL ? at.y : at.x, expected[i], 0.01f) << "step " << i;
            EXPECT_NEAR(c.type == PinDynamicType::VERTICAL ? at.x : at.y, 0, 1e-4f) << "step " << i;
        }
        Lift();
        EXPECT_EQ(pin->state, PinState::START_POS);
        EXPECT_FALSE(gm_->allowMovingPin);  // dragging takes no permission and gives none
        EXPECT_EQ(CountLines("PlayFxSound"), 0);
        // One line for each of the five sweeps, including the two that left the pin where it was;
        // horizontal pins log none.
        EXPECT_EQ(CountLines("DRAG ("), c.type == PinDynamicType::VERTICAL ? 5 : 0);
        eng::DestroyImmediate(pin->gameObject());
    }
}

TEST_F(PinTest, TheRailRunsBetweenTheMarkersAndStaysWhileThePinMoves) {
    struct Case {
        Vec3 end;
        float bodyParentRightX;  // 1: body parent unturned, -1: turned half round the y axis
    };
    for (const Case& c : {Case{{0, -2, 0}, 1}, Case{{3, 0, 0}, -1}}) {
        SCOPED_TRACE(testing::Message() << "end " << c.end.x << "," << c.end.y);
        GameObject* start = GameObject::Create("Start", levelObject_);
        GameObject* end = GameObject::Create("End", levelObject_);
        end->transform().SetPosition(c.end);
        GameObject* pinObject = GameObject::Create("Pin", levelObject_);
        // Built while inactive, so that activation finds the markers and rail parts already
        // connected.
        pinObject->SetActive(false);
        pinObject->AddComponent<eng::BoxCollider2D>();
        GameObject* rail = GameObject::Create("Railway", pinObject);
        GameObject* pivot = GameObject::Create("BodyPivot", rail);
        Railway* railway = rail->AddComponent<Railway>();
        railway->railwayBody = GameObject::Create("Body", pivot);
        railway->railwayHead1 = GameObject::Create("Head1", rail);
        railway->railwayHead2 = GameObject::Create("Head2", rail);
        PinDynamic* pin = pinObject->AddComponent<PinDynamic>();
        pin->startPosition = start;
        pin->endPosition = end;
        pin->railway = railway;
        pinObject->SetActive(true);  // created: laid out at once

        // One coordinate of each end is 0, so the length is simply the other: 2 for the downward
        // rail and 3 for the one to the right.
        const float length = c.end.x != 0 ? c.end.x : -c.end.y;
        EXPECT_NEAR(railway->railwayLength, length, 1e-4f);
        // The unit vector from start to end: (0, −1) for the first case and (1, 0) for the second.
        const Vec3 up = pinObject->transform().up();  // the rail's parent points along the rail
        EXPECT_NEAR(up.x, c.end.x / length, 1e-4f);
        EXPECT_NEAR(up.y, c.end.y / length, 1e-4f);
        // The rail is centred between the markers, at (0, −1) and (1.5, 0), with its heads at the
        // two ends.
        const Vec3 mid = rail->transform().position();
        EXPECT_NEAR(mid.x, c.end.x / 2, 1e-4f);
        EXPECT_NEAR(mid.y, c.end.y / 2, 1e-4f);
        const Vec3 head2 = railway->railwayHead2->transform().position();
        EXPECT_NEAR(head2.x, c.end.x, 1e-4f);
        EXPECT_NEAR(head2.y, c.end.y, 1e-4f);
        EXPECT_NEAR(railway->railwayHead1->transform().position().y, 0, 1e-4f);
        // The body is stretched along its own z axis: 2 × 1.65 = 3.3 and 3 × 1.65 = 4.95.
        EXPECT_NEAR(railway->railwayBody->transform().localScale().z, length * 1.65f, 1e-4f);
        // Turning the x axis by the pivot's rotation shows its facing: (1, 0, 0) comes back
        // unchanged, or as (−1, 0, 0) after half a turn.
        const Vec3 right = pivot->transform().localRotation() * Vec3{1, 0, 0};
        EXPECT_NEAR(right.x, c.bodyParentRightX, 1e-4f);
        EXPECT_NEAR(right.y, 0, 1e-4f);

        // The first frame hands the rail over from the pin to the level. Without that it would be
        // carried along when the pin moves to its end below.
        Frame();
        EXPECT_EQ(rail->parent(), levelObject_);
        pinObject->transform().SetPosition(c.end);
        EXPECT_NEAR(rail->transform().position().x, mid.x, 1e-4f);
        EXPECT_NEAR(rail->transform().position().y, mid.y, 1e-4f);
        eng::DestroyImmediate(pinObject);
        // Destroyed separately, because the rail is no longer a child of the pin and would stay
        // behind for the next case.
        eng::DestroyImmediate(rail);
        eng::DestroyImmediate(start);
        eng::DestroyImmediate(end);
    }
}

}  // namespace
