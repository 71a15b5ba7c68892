/*
 * Tests 2D physics from the outside: each test builds a small scene of boxes and bodies, ticks the
 * world in 0.02 s frames, then reads back transforms, velocities, query results and contact
 * events. The fixture gives each test a new World and a reset layer table, and its helpers build
 * colliders and add bodies to them. Contact callbacks land in ContactLog components, which count
 * per receiver and also write to one shared journal that outlives the objects. Queries are often
 * made without a step in between, because they must already see changes made by code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace eng;

namespace {

// Contact events seen by any ContactLog, as "receiver:kind:other".
std::vector<std::string>& Journal() {
    // One list shared by all logs and independent of the world, so entries can still be read after
    // their receiver was destroyed. SetUp has to empty it by hand.
    static std::vector<std::string> j;
    return j;
}

// The counters belong to one receiver and go away with it, so tests that destroy receivers look at
// the journal instead. Begin, stay and end are counted for triggers; hits counts the start of
// solid collisions only.
class ContactLog : public Component {
    ENG_COMPONENT(ContactLog)
    int begins = 0, stays = 0, ends = 0, hits = 0;
    Collision2D lastHit;
    void Note(const char* kind, const std::string& other) {
        Journal().push_back(gameObject()->name() + ":" + kind + ":" + other);
    }
    void OnTriggerBegin2D(Collider2D* o) override {
        ++begins;
        Note("begin", o->gameObject()->name());
    }
    void OnTriggerStay2D(Collider2D* o) override {
        ++stays;
        Note("stay", o->gameObject()->name());
    }
    void OnTriggerEnd2D(Collider2D* o) override {
        ++ends;
        Note("end", o->gameObject()->name());
    }
    void OnCollisionBegin2D(const Collision2D& c) override {
        ++hits;
        // Keeps a copy because the reference is only handed in for the callback. The object and
        // collider pointers inside are usable only as long as those objects live.
        lastHit = c;
        Note("hit", c.gameObject->name());
    }
};

// Destroys whatever enters its trigger, at once.
class Shredder : public Component {
    ENG_COMPONENT(Shredder)
    void OnTriggerBegin2D(Collider2D* o) override { DestroyImmediate(o->gameObject()); }
};

// Destroys its own object when it hits something, and the other object too.
class Kamikaze : public Component {
    ENG_COMPONENT(Kamikaze)
    void OnCollisionBegin2D(const Collision2D& c) override {
        // The other object goes first and the own one last, so that no member of this component is
        // used after its object has been destroyed.
        DestroyImmediate(c.gameObject);
        DestroyImmediate(gameObject());
    }
};

class Physics2DTest : public ::testing::Test {
protected:
    // The journal, layer table and log capture are global state that a new World does not reset,
    // so each is put back here before the world is built.
    void SetUp() override {
        Journal().clear();
        Layers::Reset();
        Log::SetConsoleEcho(false);
        Log::ClearCapture();
        world = std::make_unique<World>();
        world->CreateScene("Test");
    }
    void TearDown() override {
        // The world goes before the layer table is reset, so no scene object is left that could
        // still depend on the layers a test defined.
        world.reset();
        Layers::Reset();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world->Tick(0.02f);  // one physics step per frame
    }
    // Without a Rigidbody2D the box stays where it is placed and acts as ground or as a fixed
    // zone. Size and trigger flag are plain fields written after the component was added, so
    // physics has to pick them up later.
    static GameObject* Box(const std::string& name, Vec2 pos, Vec2 size, bool trigger = false) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition({pos.x, pos.y, 0});
        auto* c = g->AddComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        return g;
    }
    // Tests pass gravity 0 when a body should hover in place, for example inside a trigger.
    static Rigidbody2D* Body(GameObject* g, RigidbodyType2D type = RigidbodyType2D::Dynamic,
                             float gravity = 1) {
        auto* rb = g->AddComponent<Rigidbody2D>();
        rb->bodyType = type;
        rb->gravityScale = gravity;
        return rb;
    }
    static int Count(const std::string& entry) {
        int n = 0;
        // Compares whole entries, so "Zone:end:Mover" does not count other receivers or kinds;
        // each match adds 1 to the sum.
        for (auto& j : Journal())
            n += j == entry;
        return n;
    }
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(Physics2DTest, FallingBoxLandsOnceAndRests) {
    GameObject* ground = Box("Ground", {0, 0}, {10, 1});
    auto* groundLog = ground->AddComponent<ContactLog>();
    GameObject* crate = Box("Crate", {0, 3}, {1, 1});
    // The crate is at depth 2 and the ground at depth 0, yet they must collide, since only x and y
    // matter to 2D physics.
    crate->transform().SetPosition({0, 3, 2});
    Body(crate);
    auto* crateLog = crate->AddComponent<ContactLog>();

    Step(100);
    // The 100 steps are two seconds, most of it spent lying on the ground. Lasting contact must
    // not be reported again, so each side counts a single hit.
    EXPECT_EQ(crateLog->hits, 1);
    EXPECT_EQ(groundLog->hits, 1);
    Vec3 p = crate->transform().position();
    EXPECT_NEAR(p.y, 1.0f, 0.03f);  // ground top 0.5 plus half the crate
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);  // depth is not physics' business
    EXPECT_NEAR(crate->GetComponent<Rigidbody2D>()->velocity().y, 0.0f, 0.05f);

    // Seen from the receiver: gameObject is the other side, while otherCollider is the receiver's
    // own collider. The relative velocity is the other's minus the own, so a crate falling at -v
    // sees +v.
    const Collision2D& c = crateLog->lastHit;
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.otherCollider, crate->GetComponent<BoxCollider2D>());
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);   // from the ground towards the crate
    EXPECT_GT(c.relativeVelocity.y, 3.0f);  // the ground rushes up at the falling crate
    EXPECT_FALSE(c.contacts.empty());
    // The ground receives the same contact mirrored: its normal points down, away from the crate,
    // and rigidbody names the crate's body.
    EXPECT_NEAR(groundLog->lastHit.normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(groundLog->lastHit.rigidbody, crate->GetComponent<Rigidbody2D>());
}

TEST_F(Physics2DTest, TriggerStaysEveryStepThenEndsWhenMovedAway) {
    GameObject* zone = Box("Zone", {0, 0}, {2, 2}, true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* mover = Box("Mover", {0, 0}, {0.5f, 0.5f});
    Body(mover, RigidbodyType2D::Dynamic, 0);
    auto* moverLog = mover->AddComponent<ContactLog>();

    Step();
    EXPECT_EQ(zoneLog->begins, 1);
    EXPECT_EQ(moverLog->begins, 1);
    Step(12);
    // The step that begins a contact sends no stay with it, otherwise 13 would be counted here:
    // one for the first step and twelve for the next ones.
    EXPECT_EQ(zoneLog->stays, 12);
    EXPECT_EQ(moverLog->stays, 12);
    EXPECT_EQ(zoneLog->ends, 0);

    mover->transform().SetPosition({10, 0, 0});
    Step();
    // The jump through the transform is noticed by the next step, which sends the end and no
    // further stay. The later steps confirm that nothing more follows.
    EXPECT_EQ(zoneLog->ends, 1);
    EXPECT_EQ(moverLog->ends, 1);
    Step(3);
    EXPECT_EQ(zoneLog->stays, 12);
    EXPECT_EQ(zoneLog->begins, 1);
    EXPECT_EQ(Count("Zone:end:Mover"), 1);
}

TEST_F(Physics2DTest, EventsReachTheObjectHoldingTheBody) {
    // Runner has a body but no collider of its own; the collider sits on its child Sensor. Both
    // are expected to get the event, Sensor as owner of the collider and Runner as owner of the
    // body.
    GameObject* runner = GameObject::Create("Runner");
    Body(runner, RigidbodyType2D::Dynamic, 0);
    runner->AddComponent<ContactLog>();
    GameObject* sensor = Box("Sensor", {0, 0}, {1, 1}, true);
    sensor->SetParent(runner);
    sensor->AddComponent<ContactLog>();
    GameObject* coin = Box("Coin", {0, 0}, {0.5f, 0.5f});
    coin->AddComponent<ContactLog>();

    Step();
    EXPECT_EQ(Count("Runner:begin:Coin"), 1);
    EXPECT_EQ(Count("Sensor:begin:Coin"), 1);
    EXPECT_EQ(Count("Coin:begin:Sensor"), 1);  // the other side sees the collider's own object
    Step();
    EXPECT_EQ(Count("Runner:stay:Coin"), 1);
}

TEST_F(Physics2DTest, KinematicBarMovedByItsTransformCarriesAndDropsABox) {
    GameObject* bar = Box("Bar", {0, 0}, {4, 0.5f});
    Body(bar, RigidbodyType2D::Kinematic);
    GameObject* crate = Box("Crate", {0, 0.5f}, {0.5f, 0.5f});
    Body(crate);
    GameObject* zone = Box("Zone", {20, 0}, {2, 2}, true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Step(20);
    const float rest = crate->transform().position().y;
    // The bar's top is at 0.25 and half the crate is 0.25, so the crate rests with its centre at
    // 0.5.
    EXPECT_NEAR(rest, 0.5f, 0.03f);

    // Fifty lifts of 0.02 raise the bar by 1 in one second. The crate has to be carried by
    // contact, so it gets a wider tolerance than the bar, whose position code alone decides.
    for (int i = 0; i < 50; ++i) {
        Vec3 p = bar->transform().position();
        bar->transform().SetPosition({p.x, p.y + 0.02f, 0});
        Step();
    }
    EXPECT_NEAR(crate->transform().position().y, rest + 1.0f, 0.15f);
    EXPECT_NEAR(bar->transform().position().y, 1.0f, 1e-4f);  // physics does not move it back

    // Moved into a static trigger: the contact shows up on the very next step.
    bar->transform().SetPosition({20, 0, 0});
    Step();
    EXPECT_EQ(zoneLog->begins, 1);
    Step(15);
    // The crate stood near rest + 1 when the bar left. The 16 steps since then are 0.32 s, enough
    // to lose more than 0.3 in height.
    EXPECT_LT(crate->transform().position().y, rest + 0.7f);  // nothing holds it up any more
    bar->transform().SetPosition({-20, 0, 0});
    Step();
    EXPECT_EQ(zoneLog->ends, 1);

    // A kinematic move gets there within one step, swept or (far away) placed, and leaves the
    // body at rest.
    auto* rb = bar->GetComponent<Rigidbody2D>();
    for (Vec2 target : {Vec2{-19, 1}, Vec2{10, 8}}) {
        rb->MovePosition(target);
        Step();
        EXPECT_NEAR(bar->transform().position().x, target.x, 1e-3f);
        EXPECT_NEAR(bar->transform().position().y, target.y, 1e-3f);
        // The body must not keep the speed that carried it to the target, or the bar would drift
        // on in later steps.
        EXPECT_EQ(rb->velocity().x, 0.0f);
    }
}

TEST_F(Physics2DTest, LayerMatrixSwitchesPairsOff) {
    Layers::Define(8, "Ghost");
    // Switches off the pair of layer 8 and layer 0, where the other boxes of this test are. One
    // call has to cover solid contacts and triggers alike.
    Layers::SetCollision(Layers::NameToLayer("Ghost"), 0, false);
    GameObject* ground = Box("Ground", {0, 0}, {10, 1});
    auto* groundLog = ground->AddComponent<ContactLog>();
    GameObject* zone = Box("Zone", {0, 2}, {1, 1}, true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    GameObject* ghost = Box("Ghost", {0, 3}, {0.5f, 0.5f});
    ghost->SetLayer(8);
    Body(ghost);
    GameObject* crate = Box("Crate", {3, 3}, {0.5f, 0.5f});
    Body(crate);

    Step(60);
    EXPECT_LT(ghost->transform().position().y, -2.0f);
    // The crate is the control: still on layer 0 and beside the zone, it lands on the ground at
    // 0.5 plus half its own 0.5, which is 0.75.
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.03f);
    EXPECT_EQ(Count("Ground:hit:Ghost"), 0);
    EXPECT_EQ(groundLog->hits, 1);
    EXPECT_EQ(zoneLog->begins, 0);

    // Changing an object's layer takes effect on the next step.
    crate->transform().SetPosition({0, 3, 0});
    // This body has already lived on layer 0 and landed on the ground, so the new layer has to
    // reach an existing collider. From y 3 it now falls through the zone and the ground as the
    // ghost did.
    crate->SetLayer(8);
    Step(60);
    EXPECT_LT(crate->transform().position().y, -2.0f);
}

TEST_F(Physics2DTest, OverlapBoxSelectsLayersAndSeesJustMovedObjects) {
    Layers::Define(8, "Wall");
    Layers::Define(9, "Floor");
    GameObject* wall = Box("Wall", {0, 0}, {1, 1});
    wall->SetLayer(8);
    GameObject* floor = Box("Floor", {1.2f, 0}, {1, 1});
    floor->SetLayer(9);
    GameObject* far = Box("Far", {10, 0}, {1, 1});
    far->SetLayer(8);
    Step();

    // The query covers x 0 to 1. Wall ends at x 0.5 and Floor starts at 0.7, so both are touched,
    // while Far starts at 9.5.
    auto all = Physics2D::OverlapBoxAll({0.5f, 0}, {1, 0.2f}, 0);
    EXPECT_EQ(all.size(), 2u);
    auto walls = Physics2D::OverlapBoxAll({0.5f, 0}, {1, 0.2f}, 0, Layers::GetMask({"Wall"}));
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0]->gameObject(), wall);
    // "Nope" was not defined as a layer. The unknown name must not spoil the mask, which still
    // selects Floor alone.
    EXPECT_EQ(
        Physics2D::OverlapBox({0.5f, 0}, {1, 0.2f}, 0, Layers::GetMask({"Floor", "Nope"}))->gameObject(),
        floor);
    // A long thin box turned 90 degrees only reaches up and down.
    EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 3}, {6.2f, 0.1f}, 90).size() == 1);
    EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 3}, {6.2f, 0.1f}, 0).empty());

    // Moved by code a moment ago, no step in between.
    far->transform().SetPosition({0.5f, 0.4f, 0});
    // Far now spans y -0.1 to 0.9 and so reaches into the queried strip of y -0.1 to 0.1. The
    // query itself has to take in the new transform, since no step has done it.
    walls = Physics2D::OverlapBoxAll({0.5f, 0}, {1, 0.2f}, 0, Layers::GetMask({"Wall"}));
    EXPECT_EQ(walls.size(), 2u);
}

TEST_F(Physics2DTest, OverlapPointPicksTheTopmostCollider) {
    GameObject* back = Box("Back", {0, 0}, {2, 2});
    GameObject* front = Box("Front", {0, 0}, {2, 2});
    // A smaller z lies in front, so at -1 this box covers Back at 0. Results are sorted by depth
    // first and by age only among equals, newest first; triggers take part too.
    front->transform().SetPosition({0, 0, -1});
    GameObject* frontLater = Box("FrontLater", {0.5f, 0}, {1, 1}, true);
    frontLater->transform().SetPosition({0.5f, 0, -1});

    EXPECT_EQ(Physics2D::OverlapPoint({0.6f, 0})->gameObject(), frontLater);  // equal depth: newest wins
    auto all = Physics2D::OverlapPointAll({0.6f, 0});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->gameObject(), front);
    EXPECT_EQ(all[2]->gameObject(), back);
    // FrontLater spans x 0 to 1 and misses this point, so the next one in depth order is returned.
    EXPECT_EQ(Physics2D::OverlapPoint({-0.6f, 0})->gameObject(), front);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);

    // Disabling the collider or deactivating the object must take it out of queries at once,
    // without a step. The next one in depth order then comes up.
    frontLater->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.6f, 0})->gameObject(), front);
    front->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.6f, 0})->gameObject(), back);
    // No box here was put on Water, so the mask leaves nothing to choose from and the result is
    // null.
    EXPECT_EQ(Physics2D::OverlapPoint({0.6f, 0}, Layers::GetMask({"Water"})), nullptr);
}

// Every way of leaving physics ends the trigger pair once; coming back begins it again.
TEST_F(Physics2DTest, LeavingPhysicsEndsTriggersAndComingBackRestores) {
    // Both actions are plain function pointers, so the lambdas below cannot capture and get the
    // object as argument. A null back marks a case with no way to return.
    struct Case {
        const char* name;
        void (*leave)(GameObject*);
        void (*back)(GameObject*);
    };
    const Case cases[] = {
        {"deactivate", [](GameObject* g) { g->SetActive(false); }, [](GameObject* g) { g->SetActive(true); }},
        {"disable collider", [](GameObject* g) { g->GetComponent<BoxCollider2D>()->SetEnabled(false); },
         [](GameObject* g) { g->GetComponent<BoxCollider2D>()->SetEnabled(true); }},
        {"stop simulating", [](GameObject* g) { g->GetComponent<Rigidbody2D>()->SetSimulated(false); },
         [](GameObject* g) { g->GetComponent<Rigidbody2D>()->SetSimulated(true); }},
        {"destroy", [](GameObject* g) { Destroy(g); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        GameObject* zone = Box("Zone", {0, 0}, {2, 2}, true);
        auto* log = zone->AddComponent<ContactLog>();
        GameObject* guest = Box("Guest", {0, 0.2f}, {0.5f, 0.5f});
        Body(guest, RigidbodyType2D::Dynamic, 0);
        // The first step begins the contact and the second is a stay, so the guest leaves a pair
        // that is well established.
        Step(2);
        ASSERT_EQ(log->begins, 1);

        c.leave(guest);
        Step();
        EXPECT_EQ(log->ends, 1);
        // Sampled only after the step that ended the pair; two more steps must not add to it.
        const int stays = log->stays;
        Step(2);
        EXPECT_EQ(log->stays, stays);
        EXPECT_EQ(Physics2D::OverlapPointAll({0, 0.2f}).size(), 1u);  // only the zone is left
        // Also keeps the destroy case away from guest, whose pointer must not be used any more
        // after Destroy and the steps that followed.
        if (c.back) {
            c.back(guest);
            Step();
            EXPECT_EQ(log->begins, 2);
            // Leaving and returning must not move the object: it is still at the 0.2 it was
            // created with.
            EXPECT_NEAR(guest->transform().position().y, 0.2f, 1e-4f);
            EXPECT_EQ(Physics2D::OverlapPointAll({0, 0.2f}).size(), 2u);
            DestroyImmediate(guest);
        }
        // All cases share one world. A zone left behind would sit at the same spot in the next
        // case and upset its query counts of 1 and 2.
        DestroyImmediate(zone);
        Step();
    }
}

TEST_F(Physics2DTest, DestroyingObjectsInsideContactHandlersIsSafe) {
    GameObject* zone = Box("Zone", {0, 0}, {3, 3}, true);
    zone->AddComponent<Shredder>();
    // The coins at x -1, 0 and 1 all start inside the zone, which reaches from -1.5 to 1.5.
    // Several begins therefore fall into the same step, and each handler call destroys an object
    // while others are still waiting.
    for (int i = 0; i < 3; ++i) {
        GameObject* coin = Box("Coin" + std::to_string(i), {-1.0f + i, 0}, {0.4f, 0.4f});
        Body(coin, RigidbodyType2D::Dynamic, 0);
        coin->AddComponent<ContactLog>();
    }
    GameObject* ground = Box("Ground", {10, 0}, {4, 1});
    ground->AddComponent<ContactLog>();
    GameObject* bomb = Box("Bomb", {10, 2}, {0.5f, 0.5f});
    Body(bomb);
    // Kamikaze is added before the log, so its handler removes the bomb and the ground while both
    // still have a ContactLog attached.
    bomb->AddComponent<Kamikaze>();
    bomb->AddComponent<ContactLog>();

    Step(60);
    EXPECT_EQ(GameObject::Find("Coin0"), nullptr);
    EXPECT_EQ(GameObject::Find("Coin2"), nullptr);
    EXPECT_EQ(GameObject::Find("Bomb"), nullptr);
    EXPECT_EQ(GameObject::Find("Ground"), nullptr);
    // Searching backwards from position 0 can only match at the very start, so this asks whether a
    // coin was the receiver of an entry, not whether it was mentioned.
    for (auto& j : Journal())
        EXPECT_EQ(j.rfind("Coin", 0), std::string::npos) << j;  // gone before delivery
    // Coin1 lay at this point as well, so a single result means that only the zone is left there.
    EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).size() == 1);
}

TEST_F(Physics2DTest, MassIsAuthoredAndSizeChangesApplyBeforeTheNextStep) {
    GameObject* crate = Box("Crate", {0, 0}, {3, 3});
    auto* rb = Body(crate, RigidbodyType2D::Dynamic, 0);
    rb->mass = 4;
    rb->AddImpulse({2, 0});  // the body is made on demand, with the mass above
    // The impulse 2 over mass 4 gives 0.5. The 3 by 3 area plays no part in the mass, and the
    // velocity can be read without a step.
    EXPECT_NEAR(rb->velocity().x, 0.5f, 1e-4f);
    // Clears the 0.5 from before, so that the next impulse is measured from rest: 2 over mass 1
    // gives 2.
    rb->SetVelocity({0, 0});
    rb->mass = 1;
    crate->GetComponent<BoxCollider2D>()->size.x *= 2.2f;
    rb->AddImpulse({2, 0});
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(crate->GetComponent<BoxCollider2D>()->Bounds().w, 6.6f, 1e-4f);
    // The width is now 3 * 2.2 = 6.6, which reaches to x 3.3. The point at 3.2 lies outside the
    // old edge at 1.5, so only an updated shape can contain it.
    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 0})->gameObject(), crate);
}

// Shapes that cannot have changed are not re-derived each step; every kind of change still has
// to reach the fixtures while the body keeps moving and turning.
TEST_F(Physics2DTest, FixturesFollowShapeChangesWhileTheBodyMoves) {
    GameObject* ship = Box("Ship", {0, 0}, {0.5f, 0.5f});
    auto* rb = Body(ship, RigidbodyType2D::Dynamic, 0);
    // Without drag the ship keeps turning at 40 degrees per second, so shapes are checked at
    // changing angles.
    rb->angularDrag = 0;
    rb->SetVelocity({1, 0.5f});
    rb->SetAngularVelocity(40);
    // The arm has no body of its own, so its collider belongs to the ship's body and has to turn
    // and travel with it.
    GameObject* arm = Box("Arm", {0, 0}, {0.4f, 0.4f});
    arm->SetParent(ship, false);
    arm->transform().SetLocalPosition({2, 0, 0});
    auto* hull = ship->GetComponent<BoxCollider2D>();
    auto* tip = arm->GetComponent<BoxCollider2D>();
    // Maps a local point through the current transform, so that the probe points follow the ship
    // as it flies and turns.
    auto at = [](GameObject* space, Vec2 local) {
        Vec3 w = space->transform().TransformPoint({local.x, local.y, 0});
        return Vec2{w.x, w.y};
    };
    Step(10);

    // After a change: the fixture is where the collider now is, right away and while moving on.
    auto expectFixture = [&](const char* what, Collider2D* c, GameObject* space, Vec2 inside, Vec2 outside) {
        SCOPED_TRACE(what);
        Step();
        // The steps sit in the loop's increment: the points are tested one step after the change
        // and again five steps later, and five more steps follow before the function returns.
        for (int i = 0; i < 2; ++i, Step(5)) {
            EXPECT_EQ(Physics2D::OverlapPoint(at(space, inside)), c);
            EXPECT_NE(Physics2D::OverlapPoint(at(space, outside)), c);
        }
    };
    // The outside point {0, 0} is where the hull was before, so a fixture left in the old place
    // would fail the check.
    hull->offset = {0, 1.5f};
    expectFixture("offset", hull, ship, {0, 1.5f}, {0, 0});
    hull->size = {3, 0.5f};
    expectFixture("size", hull, ship, {1.3f, 1.5f}, {0, 1.9f});
    arm->transform().SetLocalPosition({-2, 0, 0});
    expectFixture("child moved", tip, ship, {-2, 0}, {2, 0});
    // The arm stays at -2 in the ship's space but is now 4 units away in the world. The outside
    // point at -1 is 2 units away, exactly where the arm was before the scaling.
    ship->transform().SetLocalScale({2, 2, 1});
    expectFixture("body scaled", tip, ship, {-2, 0}, {-1, 0});
    // In the arm's own space the shape now reaches 0.8 along x and 0.2 along y, so 0.7 is inside
    // and 0.3 is not.
    tip->size = {1.6f, 0.4f};
    expectFixture("child size", tip, arm, {0.7f, 0}, {0, 0.3f});
    // Ten steps plus five checks of eleven are 65 steps or 1.3 s, so at speed 1 the ship should
    // have come about 1.3 units.
    EXPECT_GT(ship->transform().position().x, 1);  // it kept flying all along
}

TEST_F(Physics2DTest, ScaledAndConcaveShapes) {
    GameObject* big = Box("Big", {0, 0}, {1, 1});
    // The unit box becomes 4 by 2, and the quarter turn swaps the sides in the world. It reaches 2
    // along y and 1 along x, and Bounds gives the upright rectangle around it.
    big->transform().SetLocalScale({4, 2, 1});
    big->transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_NE(Physics2D::OverlapPoint({0, 1.8f}), nullptr);  // turned: the long side runs along y
    EXPECT_EQ(Physics2D::OverlapPoint({1.8f, 0}), nullptr);
    Rect b = big->GetComponent<BoxCollider2D>()->Bounds();
    EXPECT_NEAR(b.w, 2, 1e-4f);
    EXPECT_NEAR(b.h, 4, 1e-4f);

    GameObject* ell = GameObject::Create("L");
    ell->transform().SetPosition({10, 0, 0});
    auto* poly = ell->AddComponent<PolygonCollider2D>();
    // Points are local to the object at x 10. The probes below test the foot, the upright and the
    // corner between them, which a plain bounding box would fill.
    poly->points = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_EQ(Physics2D::OverlapPoint({11.5f, 0.5f})->gameObject(), ell);
    EXPECT_EQ(Physics2D::OverlapPoint({10.5f, 1.5f})->gameObject(), ell);
    EXPECT_EQ(Physics2D::OverlapPoint({11.5f, 1.5f}), nullptr);  // the notch

    poly->points = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};  // crosses itself
    Step(3);
    // The point was inside the old L, so finding nothing shows that the former shape is dropped
    // when the new outline is rejected.
    EXPECT_EQ(Physics2D::OverlapPoint({11, 0.2f}), nullptr);
    int errors = 0;
    for (auto& l : Log::Captured())
        errors += l.text.find("PolygonCollider2D on 'L'") != std::string::npos;
    // The bad outline stays in place for three steps and a query but must be reported once, not on
    // each attempt.
    EXPECT_EQ(errors, 1);
}

// Angles written back keep the object's x and y turn; a model turned round y spins the same way in the world.
TEST_F(Physics2DTest, SpinningBodiesWriteTheirAngleBack) {
    // At yaw 180 the bar's right axis starts along -x. The same quarter turn in the world takes it
    // to -y instead of +y, which is why the expected signs and the rotation of 180 + 90 = 270
    // differ.
    for (float yaw : {0.0f, 180.0f}) {
        SCOPED_TRACE(yaw);
        GameObject* bar = Box("Bar", {0, 0}, {2, 0.5f});
        bar->transform().SetEulerAngles({0, yaw, 0});
        auto* rb = Body(bar, RigidbodyType2D::Dynamic, 0);
        rb->angularDrag = 0;
        rb->SetAngularVelocity(90);
        Step(50);  // one second: a quarter turn
        Vec3 right = bar->transform().right();
        EXPECT_NEAR(right.x, 0, 1e-3f);
        EXPECT_NEAR(right.y, yaw == 0 ? 1 : -1, 1e-3f);
        EXPECT_NEAR(bar->transform().eulerAngles().y, yaw, 1e-3f);
        EXPECT_NE(Physics2D::OverlapPoint({0, 0.9f}), nullptr);  // the bar stands upright
        EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}), nullptr);
        EXPECT_NEAR(rb->rotation(), yaw == 0 ? 90 : 270, 1e-2f);
        // Spin is set again on purpose: the freeze has to win over it. Without it ten steps would
        // add 18 degrees and right().y would shrink to about 0.95.
        rb->freezeRotation = true;
        rb->SetAngularVelocity(90);
        Step(10);
        EXPECT_NEAR(bar->transform().right().y, yaw == 0 ? 1 : -1, 1e-3f);
        // The next round builds its bar in the same place, where a leftover one would collide with
        // it.
        DestroyImmediate(bar);
    }
}

TEST_F(Physics2DTest, RaycastHitsTheNearestColliderOnTheMask) {
    Layers::Define(8, "Wall");
    GameObject* near = Box("Near", {0, 0}, {1, 1});
    GameObject* wall = Box("Wall", {3, 0}, {1, 1});
    wall->SetLayer(8);
    RaycastHit2D hit = Physics2D::Raycast({-5, 0}, {1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject(), near);
    // The ray starts at -5 and meets the near face at -0.5, so the distance is 4.5 and the normal
    // points back against the ray.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    // The mask lets the ray pass Near and reach the wall's face at 3 - 0.5 = 2.5. The direction
    // need not have length 1.
    hit = Physics2D::Raycast({-5, 0}, {2, 0}, 20, Layers::GetMask({"Wall"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
    // Four units end at x -1, short of the face at -0.5, and the empty result converts to false.
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 4));
}

TEST_F(Physics2DTest, TemplatesStayOutOfPhysicsUntilInstantiated) {
    // A detached object is held by the test through an owning pointer and is not part of the
    // running scene. It has a body component and a collider, but must neither fall nor show up in
    // queries.
    auto tmpl = GameObject::CreateDetached("Crate");
    tmpl->transform().SetPosition({0, 5, 0});
    auto* rb = tmpl->AddComponent<Rigidbody2D>();
    tmpl->AddComponent<CircleCollider2D>();
    Step(10);
    EXPECT_FALSE(rb->hasBody());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 5}), nullptr);

    GameObject* copy = Instantiate(tmpl.get());
    Step(10);
    EXPECT_TRUE(copy->GetComponent<Rigidbody2D>()->hasBody());
    // The copy starts at the template's height and falls with a body of its own; the template
    // stays at 5 and still has none.
    EXPECT_LT(copy->transform().position().y, 4.8f);
    EXPECT_FLOAT_EQ(tmpl->transform().position().y, 5.0f);
    EXPECT_FALSE(rb->hasBody());
}
