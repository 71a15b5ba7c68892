/*
 * Tests 3D physics through its public surface: gravity and landing, explosions, sphere overlaps,
 * raycasts and the switches between kinematic, dynamic and sleeping bodies. Each test places balls
 * and blocks in a new world, adds a Rigidbody where something should move, and ticks in 0.02 s
 * frames. Results are compared with values worked out by hand. Layers are global, so the fixture
 * resets them around each test, and several queries run right after a change, with no step
 * between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace eng;

namespace {

class Physics3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::Reset();
        Log::SetConsoleEcho(false);
        world = std::make_unique<World>();
        world->CreateScene("Test");
    }
    void TearDown() override {
        world.reset();
        Layers::Reset();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world->Tick(0.02f);
    }
    // Without a body the ball stays put and serves as a target for queries; Body makes it movable.
    static GameObject* Ball(const std::string& name, Vec3 pos, float radius = 0.25f) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        return g;
    }
    static GameObject* Block(const std::string& name, Vec3 pos, Vec3 size) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(pos);
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }
    static Rigidbody* Body(GameObject* g, bool gravity = true) {
        auto* rb = g->AddComponent<Rigidbody>();
        rb->useGravity = gravity;
        return rb;
    }
    // Looks for the object anywhere in the list, so the tests do not depend on the order of
    // overlap results.
    static bool Contains(const std::vector<Collider*>& list, GameObject* g) {
        return std::any_of(list.begin(), list.end(), [&](Collider* c) { return c->gameObject() == g; });
    }
    std::unique_ptr<World> world;
};

}  // namespace

TEST_F(Physics3DTest, GravityIsPerBodyAndBodiesLandOnStaticColliders) {
    GameObject* falling = Ball("Falling", {0, 10, 0});
    Body(falling);
    GameObject* floating = Ball("Floating", {3, 10, 0});
    auto* floatRb = Body(floating, false);
    GameObject* crate = Block("Crate", {6, 2, 0}, {1, 1, 1});
    Body(crate);
    Block("Floor", {6, 0, 0}, {4, 1, 4});

    Step(25);  // half a second
    // After 0.5 s of free fall the drop is about 1.23. The tolerance leaves room for integrating
    // in steps, which does not match the exact formula.
    EXPECT_NEAR(falling->transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 10.0f);
    EXPECT_EQ(floatRb->velocity().y, 0.0f);

    // The body has hung motionless for 25 steps, so switching gravity on must also take effect on
    // a body at rest.
    floatRb->SetUseGravity(true);
    Step(10);
    EXPECT_LT(floating->transform().position().y, 9.9f);
    Step(80);
    // The floor's top is at 0.5 and half the crate is 0.5, which puts its centre at 1.
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.06f);  // on the floor's top face
}

TEST_F(Physics3DTest, ExplosionPushesAwayWithLinearFalloff) {
    struct Case {
        Vec3 pos;
        float upwards;
        float expectSpeed;  // force 6, radius 3, mass 1, impulse
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, 4},   // 6 * (1 - 1/3)
        {{0, 0, -2}, 0, 2},  // 6 * (1 - 2/3)
        {{4, 0, 0}, 0, 0},   // beyond the radius
        {{2, 0, 0}, 1, 2},   // lifted: the centre is shifted down
    };
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases)
        bodies.push_back(Body(Ball("Piece", c.pos), false));
    // Gravity is off for these pieces, so the step leaves them at the distances the table is based
    // on.
    Step();
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        // An impulse shows in the velocity at once, without a step. With mass 1 the speed equals
        // the force after falloff.
        bodies[i]->AddExplosionForce(6, {0, 0, 0}, 3, cases[i].upwards, ForceMode::Impulse);
        Vec3 v = bodies[i]->velocity();
        EXPECT_NEAR(v.Length(), cases[i].expectSpeed, 1e-3f);
        // A velocity of zero has no direction to compare.
        if (cases[i].expectSpeed == 0) continue;
        // The upwards value lowers the centre for the direction only. In the last case the push
        // runs from {0, -1, 0} to {2, 0, 0}, but the strength still uses the real distance 2: 6 *
        // (1 - 2/3) = 2. The lowered centre would be 2.24 away and give about 1.5.
        Vec3 from{0, -cases[i].upwards, 0};
        Vec3 away = (cases[i].pos - from).Normalized();
        EXPECT_NEAR(Vec3::Dot(v.Normalized(), away), 1.0f, 1e-4f);
    }
    EXPECT_GT(bodies[3]->velocity().y, 0.5f);

    // Force mode spreads the push over the next step.
    Rigidbody* slow = Body(Ball("Slow", {1, 5, 0}), false);
    Step();
    slow->AddExplosionForce(6, {0, 5, 0}, 3);
    // In the default mode the force is only stored until the next step. It is 6 * (1 - 1/3) = 4,
    // and over 0.02 s with mass 1 it adds a speed of 0.08.
    EXPECT_EQ(slow->velocity().x, 0.0f);
    Step();
    EXPECT_NEAR(slow->velocity().x, 4 * 0.02f, 1e-4f);
}

TEST_F(Physics3DTest, OverlapSphereFindsShapesTouchingIt) {
    Layers::Define(8, "Debris");
    GameObject* ball = Ball("Ball", {1, 0, 0}, 0.5f);
    // Unturned its bottom face would stay 1.15 away; turned, a corner reaches down to 0.94.
    GameObject* turned = Block("Turned", {0, 1.65f, 0}, {1, 1, 1});
    turned->transform().SetEulerAngles({0, 0, 45});
    // Triggers are meant to be found too; unlike in a collision, being one does not exclude a
    // collider from the query.
    GameObject* trigger = Ball("Trigger", {-1, 0, 0}, 0.5f);
    trigger->GetComponent<SphereCollider>()->isTrigger = true;
    GameObject* other = Ball("OtherLayer", {0, -1, 0}, 0.5f);
    other->SetLayer(8);
    GameObject* far = Block("Far", {5, 0, 0}, {1, 1, 1});
    GameObject* child = Block("Child", {0, 0, 1.2f}, {0.5f, 0.5f, 0.5f});
    GameObject* parent = GameObject::Create("Parent");
    Body(parent, false);
    // The child's near face is 0.95 from the centre, just inside the radius. Its collider belongs
    // to a body on the parent, so this covers colliders below a body as well.
    child->SetParent(parent);

    auto all = Physics3D::OverlapSphere({0, 0, 0}, 1.0f);
    EXPECT_TRUE(Contains(all, ball));
    EXPECT_TRUE(Contains(all, turned));
    EXPECT_TRUE(Contains(all, trigger));
    EXPECT_TRUE(Contains(all, other));
    EXPECT_TRUE(Contains(all, child));
    EXPECT_FALSE(Contains(all, far));
    auto debris = Physics3D::OverlapSphere({0, 0, 0}, 1.0f, Layers::GetMask({"Debris"}));
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(debris[0]->gameObject(), other);

    ball->GetComponent<SphereCollider>()->SetEnabled(false);
    // Only the parent is switched off, yet the child's collider has to leave the query with it.
    parent->SetActive(false);
    // The near face is now at 1.2 - 0.5 = 0.7, within the radius, and the query has to notice the
    // move by itself.
    far->transform().SetPosition({1.2f, 0, 0});  // moved by code, no step
    all = Physics3D::OverlapSphere({0, 0, 0}, 1.0f);
    EXPECT_FALSE(Contains(all, ball));
    EXPECT_FALSE(Contains(all, child));
    EXPECT_TRUE(Contains(all, far));
}

TEST_F(Physics3DTest, RaycastOnANamedLayerHitsOnlyThatLayer) {
    Layers::Define(9, "CityGround");
    Layers::Define(10, "Building");
    GameObject* roof = Block("Roof", {0, 2, 0}, {2, 1, 2});
    roof->SetLayer(10);
    GameObject* ground = Block("Ground", {0, 0, 0}, {10, 0.5f, 10});
    ground->SetLayer(9);

    RaycastHit hit;
    ASSERT_TRUE(Physics3D::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject(), roof);
    // The roof's top face is at 2.5, so a ray from 5 travels 2.5 before it hits.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // With the mask the ray passes through the roof and meets the ground's top at 0.25.
    ASSERT_TRUE(Physics3D::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit, Layers::GetMask({"CityGround"})));
    EXPECT_EQ(hit.collider->gameObject(), ground);
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-4f);
    // Four units from y 5 end at y 1, above the ground. The return value tells whether there was a
    // hit, so hit is not read here.
    EXPECT_FALSE(Physics3D::Raycast({0, 5, 0}, {0, -1, 0}, 4, hit, Layers::GetMask({"CityGround"})));
    // Starting inside a collider does not hit it.
    ASSERT_TRUE(Physics3D::Raycast({0, 2, 0}, {0, -1, 0}, 10, hit));
    // The ray starts in the centre of the roof, so the first thing it can hit is the ground below.
    EXPECT_EQ(hit.collider->gameObject(), ground);
}

TEST_F(Physics3DTest, KinematicBodiesFollowTheirTransformAndSleepWakes) {
    GameObject* lift = Block("Lift", {0, 0, 0}, {1, 1, 1});
    auto* rb = Body(lift);
    // A kinematic body ignores gravity and takes its place from the transform, which is why the
    // lift hangs still through ten steps.
    rb->isKinematic = true;
    Step(10);
    EXPECT_FLOAT_EQ(lift->transform().position().y, 0.0f);  // no gravity for kinematic bodies
    lift->transform().SetPosition({0, 3, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics3D::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    // The block now stands at 3 with its top at 3.5. The ray has to find it there although no step
    // has run since the move.
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f);

    rb->SetKinematic(false);
    // Sets the speed to zero so that the fall below begins from rest and comes from gravity alone.
    rb->SetVelocity({0, 0, 0});
    Step(5);
    EXPECT_LT(lift->transform().position().y, 3.0f);
    // Put to sleep in mid-air, the body must hold its height through five steps, although nothing
    // supports it.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    float y = lift->transform().position().y;
    Step(5);
    EXPECT_FLOAT_EQ(lift->transform().position().y, y);
    // Waking brings gravity back, so the fall goes on from the height at which it stopped.
    rb->WakeUp();
    Step(5);
    EXPECT_LT(lift->transform().position().y, y);
}
