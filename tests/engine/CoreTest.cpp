/*
 * Exercises object lifetime, hook order, cloning, lookup, transforms and time without any content
 * files. Probe writes its label, the hook and sometimes the frame number to a static journal, and
 * the tests compare that journal with the expected order. The fixture empties it and builds a
 * World with one scene before each test, and Frame advances that World by a sixtieth of a second.
 * Frame numbers in expected entries count from 1 for the first Frame call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Turns hook calls into text such as "a:start@1". Start and update carry the frame number because
// the tests compare in which frame they ran; the other hooks are checked by order or presence
// alone.
class Probe : public Component {
    ENG_COMPONENT(Probe)
    std::string label = "p";
    // Not listed in Reflect, yet the popup test needs the value to reach the copy made by
    // Instantiate, so cloning cannot rest on the reflected fields alone.
    bool hideOnCreate = false;
    Ref<GameObject> target;
    Ref<Probe> buddy;
    void Reflect(FieldVisitor& v) override {
        v("label", label);
        v("target", target);
        v("buddy", buddy);
    }
    void OnCreate() override {
        Journal().push_back(label + ":create");
        // Deactivates the object while its creation hook is still running, which is the case the
        // popup test is about.
        if (hideOnCreate) gameObject()->SetActive(false);
    }
    void OnEnable() override { Journal().push_back(label + ":enable"); }
    void OnDisable() override { Journal().push_back(label + ":disable"); }
    void OnStart() override { Journal().push_back(label + ":start@" + std::to_string(Time::frameCount())); }
    void OnUpdate() override { Journal().push_back(label + ":update@" + std::to_string(Time::frameCount())); }
    void OnDestroy() override { Journal().push_back(label + ":destroy"); }
};

// Creates another object from inside its per-frame hook, once.
class Spawner : public Component {
    ENG_COMPONENT(Spawner)
    bool done = false;
    void OnUpdate() override {
        if (done) return;
        // Set before the object is created, so later frames return early and the journal sees a
        // single spawned Probe.
        done = true;
        auto* p = GameObject::Create("spawned")->AddComponent<Probe>();
        p->label = "late";
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        Log::SetConsoleEcho(false);
        world = std::make_unique<World>();
        world->CreateScene("Test");
    }
    void TearDown() override { world.reset(); }
    void Frame() { world->Tick(1.0f / 60.0f); }
    // Compares whole entries, so "late:start@1" is not found in "late:start@10".
    bool Has(const std::string& s) {
        for (auto& j : Journal())
            if (j == s) return true;
        return false;
    }
    std::unique_ptr<World> world;
};

// The label is set after AddComponent returns, so a hook that runs inside that call is journalled
// under the default "p". Tests that check creation entries set up their Probe by hand instead.
Probe* MakeProbe(const std::string& name, const std::string& label, GameObject* parent = nullptr) {
    auto* p = GameObject::Create(name, parent)->AddComponent<Probe>();
    p->label = label;
    return p;
}

}  // namespace

TEST_F(CoreTest, CreationHookWaitsForFirstActivation) {
    GameObject* root = GameObject::Create("root");
    root->SetActive(false);
    auto* p = root->AddComponent<Probe>();
    p->label = "a";
    EXPECT_TRUE(Journal().empty()) << "an inactive object's component gets no hook";
    root->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:create", "a:enable"}));
    root->SetActive(false);
    root->SetActive(true);
    // Create appears once although the object was activated twice; enable and disable repeat with
    // each change.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a:create", "a:enable", "a:disable", "a:enable"}));
}

// The template is detached, so attaching a component to it adds nothing to the journal. The copy's
// creation hook switches the object off, and neither enable nor disable may follow until the
// object is activated again.
TEST_F(CoreTest, CreationHookMayDeactivateItsObjectLikeAPopup) {
    auto tmpl = GameObject::CreateDetached("Popup");
    auto c = std::make_shared<Probe>();
    c->label = "popup";
    c->hideOnCreate = true;
    tmpl->AttachComponent(c);
    GameObject* inst = Instantiate(tmpl.get());
    EXPECT_FALSE(inst->activeSelf());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"popup:create"}));
    inst->SetActive(true);
    EXPECT_TRUE(Has("popup:enable"));
    // The later activation must not run the creation hook a second time.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "popup:create"), 1);
}

TEST_F(CoreTest, FirstFrameHookRunsBeforeFirstUpdateAndNextFrameForLateObjects) {
    MakeProbe("a", "a");
    GameObject::Create("spawner")->AddComponent<Spawner>();
    Frame();  // frame 1: a starts and updates; spawner makes "late" during update
    Frame();  // frame 2: late starts, then updates
    auto& j = Journal();
    // Gives the index of an entry, or the journal's size if it is absent, so a missing start entry
    // sorts after a recorded update.
    auto pos = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
    EXPECT_LT(pos("a:start@1"), pos("a:update@1"));
    EXPECT_FALSE(Has("late:update@1"));
    EXPECT_FALSE(Has("late:start@1"));
    EXPECT_TRUE(Has("late:start@2"));
    EXPECT_LT(pos("late:start@2"), pos("late:update@2"));
}

// Covers destruction outside a frame, which also takes the children along, and destruction after a
// delay. Ref is used to watch the objects because it turns null when its object goes, while a raw
// pointer would dangle.
TEST_F(CoreTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Probe* p = MakeProbe("victim", "v", nullptr);
    MakeProbe("kid", "k", p->gameObject());
    Ref<GameObject> ref = p->gameObject();
    Destroy(p->gameObject());  // outside a frame: happens at once
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Has("v:disable"));
    EXPECT_TRUE(Has("k:destroy"));

    Probe* q = MakeProbe("later", "q");
    Ref<GameObject> qref = q->gameObject();
    Destroy(q->gameObject(), 0.5f);
    // 29 frames make about 0.483 s, short of the 0.5 s delay, and two more make about 0.517 s. The
    // 30th frame falls on the limit, where float rounding could decide either way, so it is not
    // checked.
    for (int i = 0; i < 29; ++i)
        Frame();
    EXPECT_TRUE(qref) << "still alive before its delay";
    EXPECT_EQ(GameObject::Find("later"), q->gameObject());
    for (int i = 0; i < 2; ++i)
        Frame();
    EXPECT_FALSE(qref);
    EXPECT_EQ(GameObject::Find("later"), nullptr);
}

// References are set on a detached tree of two objects, then the copy is checked by address. Links
// within the tree must lead to the counterpart in the copy.
TEST_F(CoreTest, InstantiateRemapsReferencesIntoTheCopy) {
    auto tmpl = GameObject::CreateDetached("Level");
    auto child = GameObject::CreateDetached("Marker");
    tmpl->AdoptDetachedChild(child);
    auto outside = GameObject::Create("Outside");
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    a->target = child.get();
    a->buddy = b.get();
    b->target = outside;  // points out of the template: kept as is
    tmpl->AttachComponent(a);
    child->AttachComponent(b);

    GameObject* copy = Instantiate(tmpl.get());
    EXPECT_EQ(copy->name(), "Level(Clone)");
    auto* ca = copy->GetComponent<Probe>();
    auto* cb = copy->child(0)->GetComponent<Probe>();
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->target.get(), copy->child(0));
    EXPECT_EQ(ca->buddy.get(), cb);
    EXPECT_EQ(cb->target.get(), outside);
    EXPECT_NE(ca, a.get());
}

// B is checked first active, then inactive. Find and the plain component search lose it, while
// GetComponentInChildren with true and FindChild still reach it.
TEST_F(CoreTest, FindSeesActiveObjectsOnlyAndLookupsFollowTheRules) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    b->SetTag("Player");
    b->AddComponent<Probe>();
    EXPECT_EQ(GameObject::Find("B"), b);
    EXPECT_EQ(GameObject::Find("A/B"), b);
    EXPECT_EQ(GameObject::FindWithTag("Player"), b);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), b->GetComponent<Probe>());
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(a->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(a->FindChild("B"), b) << "child lookup by path includes inactive objects";
}

// Shows both modes under a parent at x 10 with scale 2. Keeping the world position gives C a local
// x of (12 - 10) / 2 = 1. Not keeping it leaves D's local (1, 1, 0), which lands at 10 + 2 * 1 =
// 12 and y 2.
TEST_F(CoreTest, ReparentKeepsOrResetsWorldPlacement) {
    GameObject* p = GameObject::Create("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("C");
    c->transform().SetPosition({12, 4, 0});
    c->SetParent(p, true);
    EXPECT_NEAR(c->transform().position().x, 12, 1e-5);
    EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-5);
    GameObject* d = GameObject::Create("D");
    d->transform().SetPosition({1, 1, 0});
    d->SetParent(p, false);
    EXPECT_NEAR(d->transform().position().x, 12, 1e-5);
    EXPECT_NEAR(d->transform().position().y, 2, 1e-5);
    // D's scaled offset from the parent is (2, 2); a quarter turn about z makes it (-2, 2), so D
    // moves to x 8 and y stays 2.
    p->transform().SetEulerAngles({0, 0, 90});
    EXPECT_NEAR(d->transform().position().x, 8, 1e-4);
    EXPECT_NEAR(d->transform().position().y, 2, 1e-4);
}

namespace {
struct StepCounter : Component {
    ENG_COMPONENT(StepCounter)
    int steps = 0;
    void OnFixedUpdate() override { ++steps; }
};
}  // namespace

TEST_F(CoreTest, TimeScaleDrivesGameTimeAndPhysicsStepCount) {
    using Counter = StepCounter;
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    Frame();  // start
    // Drops the steps of the first frame, which ran at normal speed.
    c->steps = 0;
    Time::SetTimeScale(1.15f);
    for (int i = 0; i < 600; ++i)
        Frame();                    // 10 s real
    // The tolerance of one step allows for time left over from the first frame and for a last step
    // that is not yet due.
    EXPECT_NEAR(c->steps, 575, 1);  // 11.5 s of game time / 0.02
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 60.0f, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 1.15f / 60.0f, 1e-6);
}

// Compares rotations instead of angles, because different Euler triples can describe the same
// rotation.
TEST_F(CoreTest, EulerRoundTripAndLookRotation) {
    struct Case {
        Vec3 euler;
    } cases[] = {{{0, 0, 90}}, {{0, 180, 0}}, {{30, 45, 60}}, {{0, 0, 270}}, {{10, 350, 5}}};
    for (auto& cs : cases) {
        Vec3 e = Quat::Euler(cs.euler).ToEuler();
        Quat a = Quat::Euler(cs.euler), b = Quat::Euler(e);
        // A quaternion and its negative are the same rotation, so the dot product may be near 1 or
        // -1; hence fabs.
        EXPECT_GT(std::fabs(Quat::Dot(a, b)), 0.9999f)
            << cs.euler.x << "," << cs.euler.y << "," << cs.euler.z;
    }
    Vec3 f = Quat::LookRotation({1, 0, 0}) * Vec3{0, 0, 1};
    EXPECT_NEAR(f.x, 1, 1e-5);
    // The target direction (1, 1, 0) is not of unit length. The turned vector is about (0.707,
    // 0.707, 0), so comparing x with y checks the direction without needing the length.
    Vec3 up = Quat::FromToRotation({0, 1, 0}, {1, 1, 0}) * Vec3{0, 1, 0};
    EXPECT_NEAR(up.x, up.y, 1e-5);
}
