/*
 * Checks tween timing, easing, looping, sequencing and killing against values worked out by hand.
 * The tests start tweens on objects in a fresh World, step it in quarter-second ticks, then read
 * transforms, counters raised by callbacks and the state of the tween handles. Values move when
 * the world ticks, except that a kill with completion jumps to the end at once. Callbacks capture
 * locals by reference, so a tween must be finished or killed before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenBuilders.h"

using namespace eng;

namespace {

// Something with a colour and a fill, like the interface images the fade helpers serve.
class TweenFadeProbe : public Component {
    ENG_COMPONENT(TweenFadeProbe)
    Color tint = Color::White();
    float fill = 1;
    // The kill-by-target test points DOFade and DOFillAmount at this probe and reads tint.a
    // directly, so a setter that clamped or delayed the value would upset the expected 0.5.
    Color color() const { return tint; }
    void SetColor(Color c) { tint = c; }
    float fillAmount() const { return fill; }
    void SetFillAmount(float f) { fill = f; }
};

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEcho(false);
        world = std::make_unique<World>();
        world->CreateScene("Test");
    }
    void TearDown() override { world.reset(); }
    // Frames of 0.25 s (exact in binary, so positions land on the keys).
    void Run(float seconds) {
        // Rounds to whole ticks: 0.5 s is two and 20.25 s is 81. A time off the quarter-second
        // grid goes to the nearest tick, so Run(0.3f) would advance just 0.25 s.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.25f)); i < n; ++i)
            world->Tick(0.25f);
    }
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(TweenTest, MoveAndLocalMoveReachMidpointAndEnd) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    GameObject* a = GameObject::Create("A", parent);
    GameObject* b = GameObject::Create("B", parent);
    int completed = 0;
    // The parent stands at x 10, so the two targets describe the same place: a moves in world
    // space from 10 to 14 (12 halfway), b in local space from 0 to 4 (2 halfway).
    DOMove(a, {14, 2, 0}, 1)->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    TweenPtr local = DOLocalMove(b->transform(), {4, 2, 0}, 1)->SetEase(Ease::Linear);

    Run(0.5f);
    EXPECT_FLOAT_EQ(a->transform().position().x, 12);
    EXPECT_FLOAT_EQ(a->transform().position().y, 1);
    EXPECT_FLOAT_EQ(b->transform().localPosition().x, 2);
    EXPECT_FLOAT_EQ(b->transform().localPosition().y, 1);
    EXPECT_EQ(completed, 0);

    // This runs half a second past the end, so it also shows that the values hold at the target
    // and completion fires once.
    Run(1.0f);
    EXPECT_EQ(a->transform().position(), Vec3(14, 2, 0));
    EXPECT_EQ(b->transform().localPosition(), Vec3(4, 2, 0));
    EXPECT_EQ(b->transform().position(), Vec3(14, 2, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(local->IsActive());
    EXPECT_TRUE(local->IsComplete());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, EaseCurvesAtHalfway) {
    struct Case {
        Ease ease;
        float half;
    };
    // Some of the halves worked out: OutQuad is 1 - 0.5^2 = 0.75, OutSine is sin(45 degrees), and
    // InBounce mirrors OutBounce, 1 - 0.765625 = 0.234375. The Back curves leave the 0 to 1 range,
    // so an ease value must not be clamped.
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::Unset, 0.75f},        {Ease::InQuad, 0.25f},
        {Ease::OutQuad, 0.75f},      {Ease::InOutSine, 0.5f},     {Ease::OutSine, 0.70710678f},
        {Ease::InCubic, 0.125f},     {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
        {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5);
        EXPECT_NEAR(EaseValue(c.ease, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(EaseValue(c.ease, 1.0f), 1.0f, 1e-5);
    }
    // The curve drives the tween; without SetEase it is the default (OutQuad).
    GameObject* eased = GameObject::Create("Eased");
    GameObject* plain = GameObject::Create("Plain");
    // Halfway in time, InQuad has covered a quarter of the 8 units (2) and the default three
    // quarters (6).
    DOMoveX(eased, 8, 1)->SetEase(Ease::InQuad);
    DOMoveX(plain, 8, 1);
    Run(0.5f);
    EXPECT_FLOAT_EQ(eased->transform().position().x, 2);
    EXPECT_FLOAT_EQ(plain->transform().position().x, 6);
}

TEST_F(TweenTest, YoyoReturnsToStartAndEndlessLoopsRunUntilKilled) {
    GameObject* g = GameObject::Create("Yoyo");
    int completed = 0;
    // Two yoyo loops of 1 s make one out-and-back trip of 2 s. OnComplete belongs to the whole
    // trip, so it fires once and not at the turn.
    DOMoveX(g, 10, 1)->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 5);
    Run(0.75f);  // a quarter into the way back
    EXPECT_FLOAT_EQ(g->transform().position().x, 7.5f);
    Run(0.75f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 0);
    EXPECT_EQ(completed, 1);

    GameObject* pulse = GameObject::Create("Pulse");
    TweenPtr t = DOScale(pulse, 0.8f, 1)->SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    // Twenty loops end back at scale 1, and the last quarter second is on the way out again. With
    // the default ease that is 1 - 0.2 * 0.4375 = 0.9125, hence below 1.
    Run(20.25f);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(t->CompletedLoops(), 20);
    EXPECT_LT(pulse->transform().localScale().x, 1.0f);
    t->Kill();
    world->Tick(0.25f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Still the 1 from the first tween: an endless tween ended by a plain Kill does not report
    // completion.
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillLeavesTheValueKillWithCompleteJumpsToTheEnd) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "with complete" : "without complete");
        GameObject* g = GameObject::Create("K");
        int completed = 0;
        TweenPtr t = DOLocalMoveY(g, 4, 1)->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        Run(0.5f);
        // Killed halfway, y stays at 2; with completion it jumps to 4 and runs OnComplete inside
        // this call, before another tick. The later Run shows that neither the value nor the
        // callback comes again.
        t->Kill(complete);
        EXPECT_FLOAT_EQ(g->transform().localPosition().y, complete ? 4 : 2);
        EXPECT_EQ(completed, complete ? 1 : 0);
        Run(1.0f);
        EXPECT_FLOAT_EQ(g->transform().localPosition().y, complete ? 4 : 2);
        EXPECT_EQ(completed, complete ? 1 : 0);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenTest, DelaySequenceRunsItsCallbackOnTimeUnlessKilledFirst) {
    int fired = 0;
    // Two ticks of 0.25 add up to exactly 0.5, so the callback is due on the second tick and not
    // one later.
    SequencePtr delay = Tween::Sequence()->AppendInterval(0.5f).AppendCallback([&] { ++fired; });
    Run(0.25f);
    EXPECT_EQ(fired, 0);
    Run(0.25f);
    EXPECT_EQ(fired, 1);
    Run(1.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(delay->IsActive());

    int killed = 0;
    TweenPtr k = Tween::Sequence()->AppendInterval(0.5f).AppendCallback([&] { ++killed; });
    Run(0.25f);
    k->Kill();
    Run(1.0f);
    EXPECT_EQ(killed, 0);

    int forced = 0;
    TweenPtr f = Tween::Sequence()->AppendInterval(5).AppendCallback([&] { ++forced; });
    Run(0.25f);
    // Completing a sequence early runs the callbacks still ahead of it, here nearly five seconds
    // too soon. Running past the five-second mark then shows it is not called twice.
    f->Kill(true);
    EXPECT_EQ(forced, 1);
    Run(6);
    EXPECT_EQ(forced, 1);

    // Game time: at time scale 2 the half-second delay passes in a quarter of a real second.
    Time::SetTimeScale(2);
    int fast = 0;
    Tween::Sequence()->AppendInterval(0.5f).AppendCallback([&] { ++fast; });
    Run(0.25f);
    EXPECT_EQ(fast, 1);
}

TEST_F(TweenTest, SequenceAppendsInTurnAndJoinsInParallel) {
    GameObject* g = GameObject::Create("Seq");
    SequencePtr s = Tween::Sequence();
    // Join starts together with the tween appended before it, so the move and the scale share the
    // first second and the second move fills the next. That gives a duration of 2, not 3.
    s->Append(DOMoveX(g, 10, 1)->SetEase(Ease::Linear))
        .Join(DOScale(g, 3, 1)->SetEase(Ease::Linear))
        .Append(DOMoveX(g, 20, 1)->SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(s->Duration(), 2);
    EXPECT_EQ(Tweens::ActiveCount(), 1);  // the nested tweens run inside the sequence only

    Run(0.5f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 5);
    EXPECT_FLOAT_EQ(g->transform().localScale().x, 2);
    // At 1.5 s the second move is halfway from 10 to 20. Had it taken its start value when the
    // sequence was built, it would run from 0 and read 10.
    Run(1.0f);  // the second move started from where the first one ended
    EXPECT_FLOAT_EQ(g->transform().position().x, 15);
    EXPECT_FLOAT_EQ(g->transform().localScale().x, 3);
    Run(0.5f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 20);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, RotateBeyond360TurnsTheFullAmountFastTakesTheShortWay) {
    GameObject* wheel = GameObject::Create("Wheel");
    DORotate(wheel, {0, 0, 720}, 1, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    GameObject* needle = GameObject::Create("Needle");
    // The default mode goes from 0 to 270 by way of -90, so halfway is -45, read back as 315. The
    // long way round would give 135.
    DOLocalRotate(needle, {0, 0, 270}, 1)->SetEase(Ease::Linear);

    Run(0.25f);
    EXPECT_NEAR(wheel->transform().eulerAngles().z, 180, 1e-3);
    Run(0.25f);
    // A quaternion and its negative are the same rotation, so the sign of w is dropped before
    // comparing with 1.
    const Quat q = wheel->transform().rotation();
    EXPECT_NEAR(std::fabs(q.w), 1, 1e-5);                              // a full turn: back to identity
    EXPECT_NEAR(needle->transform().localEulerAngles().z, 315, 1e-3);  // halfway along -90
    Run(0.5f);
    EXPECT_NEAR(std::fabs(wheel->transform().rotation().w), 1, 1e-5);
    EXPECT_NEAR(needle->transform().localEulerAngles().z, 270, 1e-3);
}

TEST_F(TweenTest, TweenOnDestroyedTargetStopsSilently) {
    GameObject* g = GameObject::Create("Doomed");
    int updates = 0, completed = 0;
    TweenPtr t = DOMoveX(g, 10, 1)->OnUpdate([&] { ++updates; }).OnComplete([&] { ++completed; });

    // A nested tween whose target goes drops out; the rest of its sequence plays on.
    GameObject* n = GameObject::Create("NestedDoomed");
    int seqDone = 0;
    Tween::Sequence()->Append(DOMoveY(n, 5, 1)).AppendCallback([&] { ++seqDone; });

    // Both tweens are under way before their targets go, so the stop is tested in the middle of a
    // run and not before the first update.
    Run(0.25f);
    const int seen = updates;
    DestroyImmediate(g);  // memory released at once: the tween must not touch it again
    DestroyImmediate(n);
    Run(1.5f);
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(seqDone, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScaleZero) {
    Time::SetTimeScale(0);
    GameObject* paused = GameObject::Create("Scaled");
    GameObject* ui = GameObject::Create("Unscaled");
    DOMoveX(paused, 10, 1);
    // SetUpdate(true) makes the tween follow real time: four ticks still add up to its full
    // second, while the scaled tween gets no time at all.
    DOMoveX(ui, 10, 1)->SetUpdate(true);
    Run(1.0f);
    EXPECT_FLOAT_EQ(paused->transform().position().x, 0);
    EXPECT_FLOAT_EQ(ui->transform().position().x, 10);
}

TEST_F(TweenTest, KillByTargetTakesTheObjectsTweensAndItsComponents) {
    GameObject* g = GameObject::Create("Badge");
    auto* image = g->AddComponent<TweenFadeProbe>();
    GameObject* other = GameObject::Create("Other");
    DOScale(g, 0.8f, 1);
    TweenPtr fade = DOFade(*image, 0.0f, 1)->SetEase(Ease::Linear);
    TweenPtr fill = DOFillAmount(image, 0.0f, 1);
    // An interval has no target of its own; the link is what lets Kill(g) find this sequence.
    TweenPtr linked = Tween::Sequence()->AppendInterval(1).SetLink(*g);
    TweenPtr survivor = DOMoveX(other, 5, 1);
    Run(0.5f);
    EXPECT_FLOAT_EQ(image->tint.a, 0.5f);

    // The component goes first, so its fade and fill are already gone when the object's own tweens
    // are counted below.
    EXPECT_EQ(Tweens::Kill(image), 2);  // a component: only its own tweens
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(Tweens::Kill(g), 2);  // the scale and the linked sequence
    EXPECT_FALSE(linked->IsActive());
    EXPECT_TRUE(survivor->IsActive());
    EXPECT_FALSE(Tweens::IsTweening(g));
    EXPECT_TRUE(Tweens::IsTweening(other));
    Run(1.0f);
    EXPECT_FLOAT_EQ(image->tint.a, 0.5f);
    // Nothing is left to kill: the survivor needed 1 s and has had 1.5 s.
    EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, TweensMadeInCallbacksStartNextUpdateAndCallbacksMayKill) {
    GameObject* g = GameObject::Create("Late");
    TweenPtr late;
    Tween::Sequence()->AppendCallback([&] { late = DOMoveX(g, 10, 1)->SetEase(Ease::Linear); });
    world->Tick(0.25f);
    ASSERT_TRUE(late);
    // The tick that created the tween does not advance it; the next one moves it a quarter of the
    // way, to 2.5.
    EXPECT_FLOAT_EQ(g->transform().position().x, 0);
    world->Tick(0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 2.5f);

    // A tween that kills itself, and one that kills every tween, from their own callbacks.
    TweenPtr self;
    // The lambda reads self when it runs, not when it is made. That works because the first update
    // comes with a later tick, after the assignment.
    self = DOMoveY(g, 10, 1)->OnUpdate([&] { self->Kill(); });
    int ran = 0;
    Tween::Sequence()->AppendCallback([&] {
        ++ran;
        // This completes every tween, including the sequence whose callback is running, and ran
        // staying at 1 shows that the callback is not entered again.
        Tweens::KillAll(true);
    });
    Run(1.0f);
    EXPECT_FALSE(self->IsActive());
    EXPECT_FALSE(late->IsActive());
    EXPECT_FLOAT_EQ(g->transform().position().x, 10);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
