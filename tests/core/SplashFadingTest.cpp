// The splash loading screen, the level-change fader and the animation alpha handler they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/Splash.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Step(World& world, int frames) {
    for (int i = 0; i < frames; ++i)
        world.Tick(kFrame);
}
// Converts to whole frames, rounding to the nearest: 1.45 s is 87 frames. Without the added 0.5 a
// quotient just under a whole number would lose a frame in the cast.
void Seconds(World& world, float s) {
    Step(world, static_cast<int>(s / kFrame + 0.5f));
}
// Error lines of the fader only (the game it rebuilds may log its own).
std::vector<std::string> FadeErrors() {
    std::vector<std::string> out;
    // Draining consumes the log, so each call sees only what was logged since the last one, and
    // lines this helper filters out are gone for ErrorLines too. The rfind at position 0 is a
    // prefix test.
    for (const LogLine& l : Log::Drain())
        if (l.level == LogLevel::Error && l.text.rfind("Error while trying to exe myEvent ", 0) == 0)
            out.push_back(l.text);
    return out;
}
std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const LogLine& l : Log::Drain())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

// ---- splash --------------------------------------------------------------------------------

TEST(SplashTest, ShownProgressIsSinglePrecisionArithmetic) {
    // The expected values below the cap fit loading / 0.9 + 0.1. For 0.3 that is 0.433, shown as
    // 43%; for 0.45 it falls just short of 0.6 and the label cuts it to 59% instead of rounding to
    // 60%. From 0.9 upwards the result stays at 0.9.
    struct Case {
        float loading;
        const char* label;
    } cases[] = {
        {0.0f, "Loading... 10%"},                             // the first frame of loading
        {0.3f, "Loading... 43%"}, {0.45f, "Loading... 59%"},  // 0.59999996 in single precision
        {0.9f, "Loading... 90%"},                             // the most shown before the scene is ready
        {1.0f, "Loading... 90%"},                             // clamped to 1 before the 0.1 comes off
    };
    for (const Case& c : cases)
        EXPECT_EQ(Splash::ProgressLabel(Splash::DisplayedProgress(c.loading)), c.label) << c.loading;
    // Compared exactly, because a value one step higher would already turn the label into 60%.
    EXPECT_EQ(Splash::DisplayedProgress(0.45f), 0.59999996f);
}

// The Splash scene of the game's content, with a stand-in gameplay scene.
class SplashSceneTest : public ::testing::Test {
protected:
    // Puts a lone SYSTEM object in place of the gameplay scene and passes other names on to the
    // scene files, so the real splash content is tested without the whole game. The closing
    // assertion guards the tests, which use these references without checking them.
    void SetUp() override {
        SceneManager::SetLoader([](const std::string& name, Scene& into) {
            if (name != "GamePlay") return LoadSceneFile(name, into);
            into.AddRoot(GameObject::CreateDetached("SYSTEM"));
            return true;
        });
        Log::ClearCapture();
        ASSERT_TRUE(SceneManager::LoadNow("Splash", LoadSceneMode::Single));
        splash = GameObject::FindObjectOfType<Splash>();
        ASSERT_TRUE(splash && splash->loadingProgress && splash->progressText && splash->canvasGroup);
    }
    // Constructed with the fixture, before SetUp runs, so a world exists by the time the scene is
    // loaded.
    World world;
    Splash* splash = nullptr;
};

TEST_F(SplashSceneTest, FillsLoadsGamePlayBesideItselfThenFadesAndGoes) {
    // A Ref turns false when its object is destroyed, so it can still be asked at the end, when
    // the raw splash pointer would dangle.
    Ref<GameObject> splashObject(splash->gameObject());
    Image* bar = splash->loadingProgress.get();
    Text* label = splash->progressText.get();
    CanvasGroup* group = splash->canvasGroup.get();

    // Whatever sits under it (the home screen's Play, once the game has loaded) gets no tap.
    auto topHit = [] { return EventSystem::current()->Raycast({540, 960}).object; };
    Step(world, 1);
    EXPECT_TRUE(Splash::IsCovering());
    ASSERT_NE(topHit(), nullptr);
    EXPECT_EQ(topHit()->name(), Splash::kInputCoverName);

    // Together with the frame above this makes 15 frames. The load has not been started yet at
    // this point; the fill alone moves the bar.
    Step(world, 14);  // 0.25 s of the linear opening fill
    EXPECT_NEAR(bar->fillAmount, 0.1f, 0.01f);
    EXPECT_EQ(splash->loadOperation(), nullptr);

    std::vector<std::string> labels;
    // Stops after 120 frames, 2 s, so a load that never finishes fails the test instead of hanging
    // it. Labels are kept only once loading has begun, and only when the text changes.
    for (int i = 0; i < 120 && !SceneManager::GetSceneByName("GamePlay"); ++i) {
        world.Tick(kFrame);
        if (splash->loadOperation() && (labels.empty() || labels.back() != label->text))
            labels.push_back(label->text);
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "Loading... 10%");
    for (const std::string& l : labels) {
        const int percent = std::stoi(l.substr(std::string("Loading... ").size()));
        EXPECT_GE(percent, 10) << l;
        EXPECT_LE(percent, 90) << l;
    }
    EXPECT_TRUE(splash->loadOperation()->isDone());
    EXPECT_FLOAT_EQ(splash->_currentLoadingProgress, bar->fillAmount);

    // In additively and active at once; the splash scene stays loaded.
    ASSERT_TRUE(SceneManager::GetActiveScene());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GamePlay");
    EXPECT_TRUE(SceneManager::GetSceneByName("Splash"));
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(Splash::IsCovering()) << "still up over the loaded game";
    EXPECT_EQ(topHit()->name(), Splash::kInputCoverName);

    int fadeFrames = 0;
    while (group->alpha > 0.0f && fadeFrames < 200) {
        world.Tick(kFrame);
        ++fadeFrames;
        // The frame on which alpha reaches 0 is left out, since the cover is required to be gone
        // only one frame later.
        if (group->alpha > 0.0f) {
            ASSERT_TRUE(Splash::IsCovering()) << "takes the taps while it shows";
        }
    }
    EXPECT_NEAR(fadeFrames, 90, 3);  // 1.5 s
    Step(world, 1);
    EXPECT_FALSE(Splash::IsCovering()) << "faded out: the taps go to the game";
    EXPECT_TRUE(!topHit() || topHit()->name() != Splash::kInputCoverName);
    // The splash object outlives its fade by about 1.5 s: with the single frame above, this makes
    // 88 frames (1.47 s) and it is still there; 6 more (1.57 s) and it is gone.
    Seconds(world, 1.45f);
    EXPECT_TRUE(splashObject);
    Seconds(world, 0.1f);
    EXPECT_FALSE(splashObject);
    EXPECT_TRUE(SceneManager::GetSceneByName("Splash"));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SplashSceneTest, AMissingNextSceneIsReportedAndTheSplashStillGoes) {
    // Changed before the first frame runs, so the splash picks up this name when it starts its
    // load.
    splash->nextSceneToLoad = "NoSuchScene";
    Ref<GameObject> splashObject(splash->gameObject());
    Seconds(world, 5.0f);
    EXPECT_FALSE(splashObject);
    const std::vector<std::string> errors = ErrorLines();
    // Searches the errors instead of comparing the whole list, which leaves room for other lines
    // about the failed load.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Splash: scene 'NoSuchScene' did not load, so it cannot be made active"),
              errors.end());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Splash");
}

// ---- fader ---------------------------------------------------------------------------------

class FadingTest : public ::testing::Test {
protected:
    // Instantiating the template is what sets Fading::Instance, and one frame has to pass before
    // the image and animator are asked for. The log is cleared last so that start-up lines do not
    // reach the tests' error checks.
    void SetUp() override {
        auto fader = Resources::LoadTemplate("Fader");
        ASSERT_TRUE(fader);
        Instantiate(fader.get());
        fading = Fading::Instance.get();
        ASSERT_TRUE(fading);
        Step(world, 1);
        ASSERT_TRUE(fading->image() && fading->animator());
        Log::ClearCapture();
    }
    // Frames until the fade-in clip reports full cover (it is well under a second).
    void RunToFullCover() {
        world.Tick(kFrame);  // the trigger is taken at the animator's next update
        // The loop stops at once in any state other than FadingIn, which is why the tick above
        // must come first. The limit of 60 frames keeps a stuck clip from hanging the test.
        for (int i = 0; i < 60 && fading->animator()->CurrentStateName() == "FadingIn" &&
                        fading->animator()->NormalizedTime() < 1.0f;
             ++i)
            world.Tick(kFrame);
    }
    World world;
    Fading* fading = nullptr;
    std::vector<std::string> calls;
};

TEST_F(FadingTest, FadingOutDoesNothingWithoutAFadingIn) {
    EXPECT_FALSE(fading->image()->raycastTarget);
    fading->FadingOut();
    Seconds(world, 0.5f);
    EXPECT_EQ(fading->animator()->CurrentStateName(), "Clear");
    EXPECT_FLOAT_EQ(fading->image()->alpha(), 0.0f);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(FadingTest, CoversRunsTheCallbackAtFullCoverAndTheContinuationAfterTheLift) {
    fading->FadingIn([&] { calls.push_back("in"); }, [&] { calls.push_back("out"); });
    EXPECT_TRUE(fading->image()->raycastTarget);
    EXPECT_TRUE(fading->needFadeOut());
    Step(world, 1);
    EXPECT_EQ(fading->animator()->CurrentStateName(), "FadingIn");
    EXPECT_TRUE(calls.empty());
    RunToFullCover();
    // The loop ends with the clip at full cover; this extra frame gives the fader time to notice
    // and run the callback.
    Step(world, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"in"}));
    EXPECT_FLOAT_EQ(fading->image()->alpha(), 1.0f);
    // Without a GameManager the rebuild fails; that is logged, not thrown.
    EXPECT_EQ(
        ErrorLines(),
        (std::vector<std::string>{"Error while trying to exe myEvent GameManager.Instance is not set"}));

    fading->FadingOut();
    EXPECT_FALSE(fading->needFadeOut());
    fading->FadingOut();  // only the first call after a FadingIn counts
    // Counted from the first FadingOut: 6 frames (0.10 s) are short of the 0.15 s at which the
    // continuation runs, 10 frames (0.17 s) are past it, and 28 frames (0.47 s) are past the 0.35
    // s clip, when the taps are released.
    Step(world, 6);       // 0.1 s
    EXPECT_EQ(calls, (std::vector<std::string>{"in"}));
    EXPECT_TRUE(fading->IsCovering()) << "a lifting cover still takes the taps";
    Step(world, 4);  // past 0.15 s
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    EXPECT_TRUE(fading->IsCovering()) << "until the fade-out clip has ended too";
    Seconds(world, 0.3f);  // the 0.35 s clip is over
    EXPECT_FALSE(fading->IsCovering());
    EXPECT_FALSE(fading->image()->raycastTarget);
    // A further second shows that the repeated FadingOut did not queue another "out".
    Seconds(world, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(fading->animator()->CurrentStateName(), "Clear");
    EXPECT_FLOAT_EQ(fading->image()->alpha(), 0.0f);
}

TEST_F(FadingTest, CallbackErrorsAreLoggedAndSwallowedAndTheGameIsStillPrepared) {
    auto* gm = GameObject::Create("SYSTEM")->AddComponent<GameManager>();
    Step(world, 2);
    // Forced to STOP so that finding PREPARE afterwards proves the rebuild ran despite the
    // throwing callback.
    gm->currentGameState = GameState::STOP;
    Log::ClearCapture();
    fading->FadingIn([] { throw std::runtime_error("cover boom"); },
                     [] { throw std::runtime_error("lift boom"); });
    RunToFullCover();
    Step(world, 1);
    EXPECT_EQ(FadeErrors(), (std::vector<std::string>{"Error while trying to exe myEvent cover boom"}));
    EXPECT_EQ(gm->currentGameState, GameState::PREPARE);  // rebuilt all the same
    EXPECT_TRUE(fading->image()->raycastTarget);          // covered until a character lifts it
    fading->FadingOut();
    Seconds(world, 0.2f);
    EXPECT_EQ(FadeErrors(), (std::vector<std::string>{"Error while trying to exe myEvent lift boom"}));
    Seconds(world, 0.3f);  // a failed continuation still ends the lift
    EXPECT_FALSE(fading->image()->raycastTarget);
}

TEST_F(FadingTest, AContinuationThatStartsANewFadeKeepsItsCallbacks) {
    // The continuation calls FadingIn while the first fade is still being finished. Its new
    // callbacks and fade-out flag must survive that, so the fader may not clear them after the
    // continuation returns. A null cover callback is accepted as well.
    fading->FadingIn(nullptr, [&] {
        calls.push_back("first out");
        fading->FadingIn([&] { calls.push_back("second in"); }, [&] { calls.push_back("second out"); });
    });
    RunToFullCover();
    Step(world, 1);
    fading->FadingOut();
    Seconds(world, 0.2f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first out"}));
    EXPECT_TRUE(fading->needFadeOut());
    // Long enough for the second fade to reach full cover and run "second in"; the FadingOut after
    // it then has something to lift.
    Seconds(world, 1.0f);
    fading->FadingOut();
    Seconds(world, 0.2f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first out", "second in", "second out"}));
}

// ---- alpha tracks --------------------------------------------------------------------------

TEST(AnimationAlphaTest, AlphaTracksFadeGroupsGraphicsAndWorldRenderers) {
    World world;
    Log::ClearCapture();
    auto controller = std::make_shared<AnimatorController>();
    controller->assetName = "AlphaProbe";
    AnimatorState state;
    state.name = "Fade";
    state.clip.name = "Fade";
    state.clip.length = 1;
    for (const char* part : {"Group", "Picture", "Sprite", "Shape"}) {
        AnimationTrack t;
        t.path = part;
        t.property = AnimProperty::Alpha;
        // Both keys hold 0.25, so the sampled alpha is the same at whatever time the clip has
        // reached.
        t.keys = {{0, 0.25f}, {1, 0.25f}};
        state.clip.tracks.push_back(t);
    }
    controller->states.push_back(state);

    GameObject* root = GameObject::Create("Root");
    auto* groupObject = GameObject::Create("Group", root);
    auto* group = groupObject->AddComponent<CanvasGroup>();
    // Shares its object with the CanvasGroup, so the one "Group" track could apply to either; the
    // group has to take it.
    auto* groupImage = groupObject->AddComponent<Image>();
    auto* picture = GameObject::Create("Picture", root)->AddComponent<Image>();
    auto* sprite = GameObject::Create("Sprite", root)->AddComponent<SpriteRenderer>();
    auto* shape = GameObject::Create("Shape", root)->AddComponent<ShapeRenderer>();
    shape->outlineColor = Color::Black();
    // The track paths are the names of Root's children, so those names must match for the alpha to
    // arrive.
    root->AddComponent<Animator>()->controller = AssetRef<AnimatorController>(controller, "AlphaProbe");
    Step(world, 2);

    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_FLOAT_EQ(groupImage->alpha(), 1.0f);  // the group fades it; its own alpha is left alone
    EXPECT_FLOAT_EQ(picture->alpha(), 0.25f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.25f);
    EXPECT_FLOAT_EQ(shape->color.a, 0.25f);
    // The track fades the fill colour only; the outline keeps its own alpha.
    EXPECT_FLOAT_EQ(shape->outlineColor.a, 1.0f);
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
