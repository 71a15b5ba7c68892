// One frame of a busy level against the Box2D step alone: 200 objects with components, 50 of
// them dynamic boxes piled in a walled bin. Once the pile has settled, a plain Box2D world is
// made as an exact copy of the engine's (bodies, velocities, fixtures); each iteration ticks the
// engine one frame (one physics step) and steps the copy once, so both solve the same contacts.
// The engine's overhead is the frame minus the copy's step.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"

using namespace eng;

namespace {

class Spinner : public Component {
    ENG_COMPONENT(Spinner)
    float angle = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(angle += 1); }
};

GameObject* Wall(const char* name, Vec2 pos, Vec2 size) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition({pos.x, pos.y, 0});
    g->AddComponent<BoxCollider2D>()->SetSize(size);
    return g;
}

void BM_FrameOverheadVsBox2DStep(benchmark::State& state) {
    Log::SetConsoleEcho(false);
    World world;
    world.CreateScene("Bench");
    Wall("Floor", {0, -5}, {12, 1});
    Wall("Left", {-6, 0}, {1, 12});
    Wall("Right", {6, 0}, {1, 12});
    int objects = 3;
    for (int i = 0; i < 50; ++i, ++objects) {
        GameObject* g = GameObject::Create("Box" + std::to_string(i));
        g->transform().SetPosition({-4.5f + (i % 10) * 1.0f, -3.5f + (i / 10) * 1.1f, 0});
        g->AddComponent<Rigidbody2D>();
        g->AddComponent<BoxCollider2D>()->SetSize({0.9f, 0.9f});
        g->AddComponent<ShapeRenderer>();
        g->AddComponent<Spinner>();
    }
    for (; objects < 200; ++objects)
        GameObject::Create("Prop" + std::to_string(objects))->AddComponent<Spinner>();
    // Let the pile settle so the measured frames are the steady state of a level.
    for (int i = 0; i < 120; ++i)
        world.Tick(0.02f);
    b2World& engineWorld = Physics2D::Instance()->world();
    b2World b2(engineWorld.GetGravity());
    b2.SetAllowSleeping(engineWorld.GetAllowSleeping());
    for (b2Body* src = engineWorld.GetBodyList(); src; src = src->GetNext()) {
        b2BodyDef d;
        d.type = src->GetType();
        d.position = src->GetPosition();
        d.angle = src->GetAngle();
        d.linearVelocity = src->GetLinearVelocity();
        d.angularVelocity = src->GetAngularVelocity();
        d.linearDamping = src->GetLinearDamping();
        d.angularDamping = src->GetAngularDamping();
        d.fixedRotation = src->IsFixedRotation();
        d.bullet = src->IsBullet();
        d.gravityScale = src->GetGravityScale();
        b2Body* dst = b2.CreateBody(&d);
        for (b2Fixture* f = src->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            dst->CreateFixture(&fd);
        }
        b2MassData md;
        src->GetMassData(&md);
        dst->SetMassData(&md);
    }

    using Clock = std::chrono::steady_clock;
    double frameNs = 0, stepNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Tick(0.02f);
        auto t1 = Clock::now();
        b2.Step(0.02f, 8, 3);
        auto t2 = Clock::now();
        frameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        stepNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameNs / n / 1000;
    state.counters["box2d_step_us"] = stepNs / n / 1000;
    state.counters["overhead_pct"] = 100.0 * (frameNs - stepNs) / stepNs;
}
BENCHMARK(BM_FrameOverheadVsBox2DStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
