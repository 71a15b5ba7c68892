// Particles simulated in world space and drawn as circles (or as a sprite when one is set).
//
// A system with playOnAwake starts playing when it becomes live (its first particles appear with
// that frame's simulation, after the update hooks). A playing system emits `emissionRate` particles per
// second plus `burstCount` at once at the start of each cycle of `duration` seconds; with `loop` off it stops
// emitting after one cycle. Each particle lives `startLifetime` seconds, starts with a speed and a size
// (diameter, world units) drawn between the min/max values, falls with `gravity` (world units/s² along -y),
// and goes from startColor to endColor and from its start size to start size × endSizeMultiplier. Emitter
// shapes (local to the object, aimed by its turn):
//   Point:  from the position in every direction;
//   Circle: from inside a circle of `radius`, moving away from the centre;
//   Cone:   from a segment `radius` wide across the local up axis, moving up within ±`angle`°.
// Random numbers come from the system's own generator: `randomSeed`, or when it is 0 a seed the
// render module hands out in the order systems start playing, so runs repeat.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

ENG_ENUM(EmitShape, Circle, Cone, Point)

class ParticleSystem : public Renderer {
    ENG_COMPONENT(ParticleSystem)

    float duration = 1;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1;
    float startSpeedMin = 1, startSpeedMax = 2;
    float startSizeMin = 0.1f, startSizeMax = 0.2f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float endSizeMultiplier = 1;
    float gravity = 0;
    float emissionRate = 10;
    int burstCount = 0;
    EmitShape emitShape = EmitShape::Circle;
    float angle = 25;
    float radius = 0.5f;
    int maxParticles = 1000;
    int randomSeed = 0;
    AssetRef<Sprite> sprite;

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("duration", duration);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("startLifetime", startLifetime);
        v("startSpeedMin", startSpeedMin);
        v("startSpeedMax", startSpeedMax);
        v("startSizeMin", startSizeMin);
        v("startSizeMax", startSizeMax);
        v("startColor", startColor);
        v("endColor", endColor);
        v("endSizeMultiplier", endSizeMultiplier);
        v("gravity", gravity);
        v("emissionRate", emissionRate);
        v("burstCount", burstCount);
        v("shape", emitShape);
        v("angle", angle);
        v("radius", radius);
        v("maxParticles", maxParticles);
        v("randomSeed", randomSeed);
        v("sprite", sprite);
    }

    struct Particle {
        Vec2 pos, vel;
        float age = 0, lifetime = 1, size = 0.1f;
    };

    // Starts a new cycle (with its burst); already living particles stay.
    void Play();
    // Stops emitting; living particles play out.
    void Stop();
    // Removes every living particle.
    void Clear() { particles_->clear(); }
    // Emits `count` particles now (also when stopped).
    void Emit(int count);
    bool isPlaying() const { return *playing_ || (*startPending_ && playOnAwake); }
    // Emitting or with particles still alive.
    bool IsAlive() const { return isPlaying() || !particles_->empty(); }
    size_t particleCount() const { return particles_->size(); }
    const std::vector<Particle>& particles() const { return *particles_; }

    void OnEnable() override;
    void Simulate(float dt) override;
    void Draw(DrawList& list, const RenderContext& ctx) override;

private:
    float Random01();
    float Range(float a, float b) { return a + (b - a) * Random01(); }
    void SeedIfNeeded();

    Runtime<std::vector<Particle>> particles_;
    Runtime<bool> playing_;
    Runtime<float> cycleTime_;
    Runtime<float> emitDebt_;
    Runtime<uint64_t> rng_;
    Runtime<bool> seeded_;
    Runtime<bool> startPending_;
};

}  // namespace eng
