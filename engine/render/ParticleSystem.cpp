/*
 * Keeps a list of world-space particles that Simulate ages, removes and moves before it emits new
 * ones, and that Draw only reads. Bursts, the steady rate and outside calls all go through Emit,
 * which applies the particle cap and seeds the generator on first use. OnEnable only marks a start
 * as pending, and a later Simulate turns it into Play.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/RenderModule.h"

namespace eng {

float ParticleSystem::Random01() {
    // splitmix64: small, fast, and the same sequence on every platform.
    uint64_t z = (*rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result stays in [0, 1) and never rounds up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::SeedIfNeeded() {
    if (*seeded_) return;
    seeded_ = true;
    if (randomSeed != 0) {
        // The step through uint32_t keeps a negative seed from sign-extending: -1 becomes
        // 4294967295 before the multiply.
        rng_ = static_cast<uint64_t>(static_cast<uint32_t>(randomSeed)) * 0xD1B54A32D192ED03ull;
    } else {
        RenderModule* m = RenderModule::Current();
        rng_ = m ? m->NextParticleSeed() : 0x2545F4914F6CDD1Dull;
    }
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    // Starts with this frame's simulation, so fields set right after AddComponent still count.
    Clear();
    startPending_ = true;
}

void ParticleSystem::Play() {
    SeedIfNeeded();
    playing_ = true;
    startPending_ = false;
    cycleTime_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    SeedIfNeeded();
    auto& ps = *particles_;
    const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
    // A cap lowered below the living count gives no room instead of wrapping the unsigned
    // subtraction. With a cap of 1000 and 990 alive, a request for 20 emits 10.
    const size_t room = ps.size() < cap ? cap - ps.size() : 0;
    const size_t n = std::min(static_cast<size_t>(count), room);
    if (n == 0) return;
    const Affine2 l2w = LocalToWorld();
    const float r = std::max(0.0f, radius);
    for (size_t k = 0; k < n; ++k) {
        Vec2 offset, dir;
        switch (emitShape) {
            case EmitShape::Point: {
                float a = Range(0, 2 * kPi);
                dir = {std::cos(a), std::sin(a)};
                break;
            }
            case EmitShape::Circle: {
                // The square root spreads points evenly over the disc: a draw of 0.25 lands at
                // half the radius, which encloses a quarter of the area.
                float a = Range(0, 2 * kPi), d = r * std::sqrt(Random01());
                dir = {std::cos(a), std::sin(a)};
                offset = dir * d;
                break;
            }
            case EmitShape::Cone: {
                float a = Range(-angle, angle) * kDeg2Rad;
                dir = {-std::sin(a), std::cos(a)};
                offset = {Range(-r, r), 0};
                break;
            }
        }
        Particle p;
        p.pos = l2w.Apply(offset);
        Vec2 wd = l2w.ApplyVector(dir).Normalized();
        // A scale of zero can collapse the direction; the local one then keeps the particle
        // moving.
        if (wd.SqrLength() == 0) wd = dir;
        p.vel = wd * Range(startSpeedMin, startSpeedMax);
        p.size = std::max(0.0f, Range(startSizeMin, startSizeMax));
        // The floor keeps Draw from dividing by zero.
        p.lifetime = std::max(1e-3f, startLifetime);
        ps.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    if (*startPending_) {
        startPending_ = false;
        if (playOnAwake) Play();
    }
    auto& ps = *particles_;
    for (Particle& p : ps)
        p.age += dt;
    // Removing expired particles first frees room under the cap for this frame's emission.
    ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
             ps.end());
    for (Particle& p : ps) {
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    if (!*playing_) return;
    *emitDebt_ += std::max(0.0f, emissionRate) * dt;
    // The fraction carries over: at 10 per second and 0.016 s steps the debt reaches 1.12 on the
    // seventh step, so one particle is due and 0.12 remains.
    int due = static_cast<int>(std::floor(*emitDebt_));
    *emitDebt_ -= static_cast<float>(due);
    Emit(due);
    *cycleTime_ += dt;
    const float cycle = std::max(1e-3f, duration);
    if (*cycleTime_ >= cycle) {
        if (loop) {
            *cycleTime_ = std::fmod(*cycleTime_, cycle);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::Draw(DrawList& list, const RenderContext& ctx) {
    const Sprite* spr = sprite.get();
    for (const Particle& p : *particles_) {
        const float t = Clamp01(p.age / p.lifetime);
        const Color c = Color::Lerp(startColor, endColor, t) * color;
        const float size = p.size * Lerp(1, endSizeMultiplier, t);
        if (size <= 0 || c.a <= 0) continue;
        if (spr && spr->pixelRect.h > 0) {
            const float w = size * spr->pixelRect.w / spr->pixelRect.h;
            // Takes (0, 0) to the sprite's upper left corner and (1, 1) to its lower right,
            // flipping y.
            const Affine2 unit{w, 0, 0, -size, p.pos.x - 0.5f * w, p.pos.y + 0.5f * size};
            list.SpriteQuad(*spr, c, ctx.worldToScreen * unit);
        } else {
            list.FillCircle(p.pos, 0.5f * size, c, ctx.worldToScreen);
        }
    }
}

}  // namespace eng
