/*
 * Drives an Animator through ticks of a world and reads back its state, its time, the pose of a
 * child object and the clip events. The fixture puts a recording probe and an Animator on one
 * object, with a controller built in memory. Clip events reach the probe as calls, which it keeps
 * in the order they came. Frames default to 0.25 s, which is exact in binary and divides the clip
 * lengths of 1 s and 0.5 s, so frames land exactly on event times and clip ends. The last test
 * swaps in a controller read from JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

// Receives the clip events of the model it sits on.
class AnimEventProbe : public Component {
    ENG_COMPONENT(AnimEventProbe)
    std::vector<std::string> calls;
    void OnHit() { calls.push_back("hit"); }
    void OnAttackCompleted() { calls.push_back("completed"); }
    void OnStep(const std::string& foot) { calls.push_back("step " + foot); }
    int Count(const std::string& c) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), c));
    }
};
// Clips name their event functions as strings, so each handler is registered under its method
// name; the ARG form is for the one that takes the event's string.
ENG_MESSAGE(AnimEventProbe, OnHit);
ENG_MESSAGE(AnimEventProbe, OnAttackCompleted);
ENG_MESSAGE_ARG(AnimEventProbe, OnStep);

// State and clip get the same name here, so only the JSON test can tell CurrentStateName and
// CurrentClipName apart.
AnimatorState MakeState(const std::string& name, float length, bool loop) {
    AnimatorState s;
    s.name = name;
    s.clip.name = name;
    s.clip.length = length;
    s.clip.loop = loop;
    return s;
}

// With an empty trigger the result has no reason to fire yet; the way back from Attack gets its
// exit time afterwards.
AnimatorTransition MakeTransition(const std::string& from, const std::string& to,
                                  const std::string& trigger) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    t.trigger = trigger;
    return t;
}

// Idle (loop, bobs the body), Run_1 (loop, a footstep halfway), Attack (one shot, hit at
// halfway and completion at its very end, then back to Idle by exit time).
std::shared_ptr<AnimatorController> MakeCharacterController() {
    auto c = std::make_shared<AnimatorController>();
    c->assetName = "TestCharacter";
    for (const char* p : {"run_1", "attack"})
        c->parameters.push_back({p, AnimatorParameterType::Trigger, 0});
    AnimatorState idle = MakeState("Idle", 1, true);
    AnimationTrack bob;
    bob.path = "Body";
    bob.property = AnimProperty::PositionY;
    // Values between keys are interpolated, so y is 0.5 at 0.25 s and again at 0.75 s. Equal first
    // and last values let the loop close without a jump.
    bob.keys = {{0, 0}, {0.5f, 1}, {1, 0}};
    idle.clip.tracks.push_back(bob);
    AnimatorState run = MakeState("Run_1", 0.5f, true);
    run.clip.events.push_back({0.25f, "OnStep", "left"});
    AnimatorState attack = MakeState("Attack", 1, false);
    // The later event is listed first. Frames of 0.25 s reach 0.5 s and 1 s separately, so the
    // probe still gets the hit before the completion.
    attack.clip.events.push_back({1.0f, "OnAttackCompleted", ""});
    attack.clip.events.push_back({0.5f, "OnHit", ""});
    c->states = {idle, run, attack};
    c->defaultState = "Idle";
    c->transitions.push_back(MakeTransition("Any", "Attack", "attack"));
    c->transitions.push_back(MakeTransition("Idle", "Run_1", "run_1"));
    AnimatorTransition back = MakeTransition("Attack", "Idle", "");
    back.hasExitTime = true;
    back.exitTime = 1;
    c->transitions.push_back(back);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEcho(false);
        Log::ClearCapture();
        world = std::make_unique<World>();
        world->CreateScene("Test");
        model = GameObject::Create("Model");
        body = GameObject::Create("Body", model);
        events = model->AddComponent<AnimEventProbe>();
        anim = model->AddComponent<Animator>();
        // Set after the Animator was added, and the first test reads the state before any frame,
        // so the Animator has to take up its controller without waiting for a tick.
        anim->controller = AssetRef<AnimatorController>(MakeCharacterController(), "TestCharacter");
    }
    // The raw pointers below refer to objects living in the world and must not be used after this.
    void TearDown() override { world.reset(); }
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i)
            world->Tick(dt);
    }
    std::unique_ptr<World> world;
    GameObject* model = nullptr;
    GameObject* body = nullptr;
    AnimEventProbe* events = nullptr;
    Animator* anim = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, StartsInTheDefaultStateAndTriggersChangeState) {
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_EQ(anim->CurrentClipName(), "Idle");
    EXPECT_FLOAT_EQ(anim->CurrentClipLength(), 1);
    EXPECT_TRUE(anim->HasState("Run_1"));
    EXPECT_FALSE(anim->HasState("Run_2"));

    Frames(1);
    anim->SetTrigger("run_1");
    Frames(1);
    EXPECT_EQ(anim->CurrentClipName(), "Run_1");
    EXPECT_FLOAT_EQ(anim->CurrentClipLength(), 0.5f);
    // These transitions have no blend time, so the state has changed completely within the frame
    // that took the trigger.
    EXPECT_FALSE(anim->IsInTransition());

    // A trigger no transition can take yet stays set until one can: here after the attack.
    anim->SetTrigger("attack");
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Attack");
    // Only Idle has a transition for this trigger, so Attack leaves it set. Attack was entered at
    // time 0, and four frames of 0.25 s bring it to its end at 1 s.
    anim->SetTrigger("run_1");
    Frames(4);  // the attack ends and exits to Idle, which then takes the waiting trigger
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Run_1");
}

TEST_F(AnimatorTest, ExitTimeLeavesAtTheClipEndAfterItsEvents) {
    anim->SetTrigger("attack");  // Any state: also from the default state
    Frames(1);
    ASSERT_EQ(anim->CurrentStateName(), "Attack");
    // The frame before entered Attack at time 0, so three more reach 0.75 s, past the hit at 0.5 s
    // but short of the end.
    Frames(3);
    EXPECT_EQ(events->calls, (std::vector<std::string>{"hit"}));
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.75f);
    Frames(1);  // reaches the end: the end event fires, then the exit-time transition
    EXPECT_EQ(events->calls, (std::vector<std::string>{"hit", "completed"}));
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    // Two more seconds in Idle: events of the state left behind must not fire again.
    Frames(8);
    EXPECT_EQ(events->Count("hit"), 1);
    EXPECT_EQ(events->Count("completed"), 1);
}

TEST_F(AnimatorTest, AnyStateTransitionFromEveryState) {
    for (const char* from : {"Idle", "Run_1", "Attack"}) {
        SCOPED_TRACE(from);
        // Play changes the state at once, without a frame.
        anim->Play(from, 0.2f);
        EXPECT_EQ(anim->CurrentStateName(), from);
        anim->SetTrigger("attack");
        Frames(1);
        EXPECT_EQ(anim->CurrentStateName(), "Attack");
        // Had Attack simply carried on, this frame would have moved its time past 0.
        EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0);  // entered anew, also from itself
    }
}

TEST_F(AnimatorTest, LoopingClipEventFiresOncePerPass) {
    anim->Play("Run_1");
    Frames(8);  // 2 s: four loops of 0.5 s, frames landing exactly on the event time
    // The event is due at 0.25, 0.75, 1.25 and 1.75 s, and a frame ends on each. It may count for
    // the frame that arrives there but not for the next one that starts there, or the count would
    // be 8.
    EXPECT_EQ(events->Count("step left"), 4);
    Frames(1, 1.0f);  // one big step passes two loops
    // From 2 s to 3 s the event times 2.25 and 2.75 are passed, and both must fire although no
    // frame ends on them.
    EXPECT_EQ(events->Count("step left"), 6);
    // Normalized time is not wrapped at each loop: 3 s over a length of 0.5 s gives 6.
    EXPECT_NEAR(anim->NormalizedTime(), 6.0f, 1e-5);
}

TEST_F(AnimatorTest, TracksPoseTheChildAndDisablingFreezes) {
    Frames(1);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 1.0f);
    anim->SetEnabled(false);
    // Three frames of a running track would overwrite this 3, so its survival shows that a
    // disabled Animator writes no pose.
    body->transform().SetLocalPosition({0, 3, 0});
    Frames(3);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.5f);
    anim->SetEnabled(true);
    Frames(1);
    // The track owns the position again and replaces the 3; 0.5 is its value at 0.25 s and at 0.75
    // s alike.
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 0.5f);
}

TEST_F(AnimatorTest, UnknownNamesLogOnceAndChangeNothing) {
    anim->SetTrigger("fly");
    anim->SetTrigger("fly");
    // Were this accepted, the frame below would take the Any transition into Attack.
    anim->SetBool("attack", true);  // a trigger, not a bool
    anim->Play("Swim");
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    int fly = 0, swim = 0, type = 0;
    for (const LogLine& l : Log::Captured()) {
        // Adds 1 for each captured line with the name, so the two SetTrigger calls must leave a
        // single line.
        fly += l.text.find("'fly'") != std::string::npos;
        swim += l.text.find("'Swim'") != std::string::npos;
        type += l.text.find("'attack' is a Trigger") != std::string::npos;
    }
    EXPECT_EQ(fly, 1);
    EXPECT_EQ(swim, 1);
    EXPECT_EQ(type, 1);
}

TEST_F(AnimatorTest, ControllerReadsFromContentJson) {
    const char* json = R"({
      "type": "AnimatorController",
      "parameters": [{"name": "victory", "type": "Trigger"}, {"name": "speed", "type": "Float", "defaultValue": 2}],
      "defaultState": "Idle",
      "states": [
        {"name": "Idle", "clip": {"name": "Idle_1", "length": 1, "loop": true}},
        {"name": "Cheer", "clip": {"name": "Victory", "length": 2, "loop": true, "speed": 2,
          "events": [{"time": 0.5, "function": "OnStep", "stringArg": "right"}],
          "tracks": [{"path": "Body", "property": "ScaleUniform", "interpolation": "Step",
                      "keys": [{"time": 0, "value": 2}]}]}}
      ],
      "transitions": [
        {"from": "Any", "to": "Cheer", "trigger": "victory", "canTransitionToSelf": false},
        {"from": "Idle", "to": "Cheer", "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 5}]}
      ]
    })";
    std::shared_ptr<Asset> asset = LoadConfigFromString(json, "CheerController");
    auto controller = std::dynamic_pointer_cast<AnimatorController>(asset);
    ASSERT_TRUE(controller);
    // The new controller applies without a frame: the clip name and the default of speed read next
    // already come from the JSON.
    anim->controller = AssetRef<AnimatorController>(controller, "CheerController");
    EXPECT_EQ(anim->CurrentClipName(), "Idle_1");
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2);
    // The default of 2 fails the condition Greater 5 and 6 meets it, so Idle goes to Cheer with no
    // trigger set.
    anim->SetFloat("speed", 6);
    Frames(1);
    EXPECT_EQ(anim->CurrentClipName(), "Victory");
    // State length is clip length over speed: 2 s at speed 2 is 1 s.
    EXPECT_FLOAT_EQ(anim->CurrentStateLength(), 1);
    Frames(1);
    // A Step track with a single key holds its value, here a uniform scale of 2.
    EXPECT_FLOAT_EQ(body->transform().localScale().x, 2);
    EXPECT_EQ(events->Count("step right"), 1);  // 0.5 s of clip at rate 2 in one 0.25 s frame
    for (const LogLine& l : Log::Captured())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
}
