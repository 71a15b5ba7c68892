/*
 * Animates the object's children as one short burst. OnStart records each child's resting place
 * and tints and draws its random velocity and phase; OnUpdate advances one shared age, and Apply
 * works out the whole pose from that age and the stored values, so no error builds up between
 * frames. Coins are matched to children by index, so children must keep their order while the
 * spray runs.
 */
#include "gameplay/FxSpray.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRenderer.h"

namespace {

// Each spray starts its generator from the next value of this count, so two sprays differ and
// runs repeat.
uint32_t gSprayCount = 0;

}  // namespace

void FxSpray::Reflect(eng::FieldVisitor& v) {
    v("speedMin", speedMin);
    v("speedMax", speedMax);
    v("spread", spread);
    v("gravity", gravity);
    v("lifetime", lifetime);
    v("spin", spin);
}

float FxSpray::Next01() {
    *_state = *_state * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random ones of such a generator; the 24 left fit a float
    // exactly, so the result runs from 0 to 1 inclusive.
    return static_cast<float>((*_state >> 8) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void FxSpray::OnStart() {
    *_state = 0x9E3779B9u ^ (++gSprayCount * 2654435761u);
    _coins->clear();
    const float d2r = 3.14159265f / 180.0f;
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        eng::GameObject* child = gameObject()->child(i);
        Coin coin;
        coin.start = child->transform().localPosition();
        const float angle = (Next01() * 2 - 1) * spread * d2r;
        const float speed = speedMin + (speedMax - speedMin) * Next01();
        // Angle 0 is straight up: 40 degrees at speed 5 gives about (3.2, 3.8).
        coin.velocity = {std::sin(angle) * speed, std::cos(angle) * speed, 0};
        coin.phase = Next01();
        for (eng::Renderer* r : child->GetComponentsInChildren<eng::Renderer>(true)) {
            coin.tints.push_back(r->color);
            auto* shape = dynamic_cast<eng::ShapeRenderer*>(r);
            // Other renderers get a filler entry, so that renderer k still finds its tints at 2k
            // and 2k + 1.
            coin.tints.push_back(shape ? shape->outlineColor : eng::Color{});
        }
        _coins->push_back(std::move(coin));
    }
    *_age = 0;
    for (size_t i = 0; i < _coins->size(); ++i)
        Apply(i, (*_coins)[i], 0);
}

void FxSpray::OnUpdate() {
    *_age += eng::Time::deltaTime();
    // Clamped so that a long last frame does not carry the pieces past their end.
    const float t = std::min(*_age, lifetime);
    for (size_t i = 0; i < _coins->size(); ++i)
        Apply(i, (*_coins)[i], t);
    if (*_age >= lifetime) gameObject()->SetActive(false);
}

void FxSpray::Apply(size_t index, Coin& coin, float t) {
    eng::GameObject* child = gameObject()->child(index);
    if (!child) return;
    // Gravity pulls down the screen whatever the object's turn.
    const eng::Vec3 down = transform().InverseTransformDirection({0, -1, 0});
    const eng::Vec3 p = coin.start + coin.velocity * t + down * (0.5f * gravity * t * t);
    child->transform().SetLocalPosition(p);
    const float turn = std::cos((coin.phase + spin * t) * 2 * 3.14159265f);
    // The floor of 0.15 keeps a piece visible when it is edge on.
    child->transform().SetLocalScale({std::max(0.15f, std::fabs(turn)), 1, 1});
    const float life = lifetime > 0 ? t / lifetime : 1;
    // Opaque for the first 60% of the life, then a straight fade: life 0.8 gives 0.5.
    const float keep = life >= 1 ? 0.0f : life < 0.6f ? 1.0f : std::max(0.0f, 1 - (life - 0.6f) / 0.4f);
    const auto renderers = child->GetComponentsInChildren<eng::Renderer>(true);
    // Two tints a renderer: its colour and its outline.
    for (size_t k = 0; k < renderers.size() && 2 * k + 1 < coin.tints.size(); ++k) {
        const eng::Color fill = coin.tints[2 * k], edge = coin.tints[2 * k + 1];
        renderers[k]->color = fill.WithAlpha(fill.a * keep);
        if (auto* shape = dynamic_cast<eng::ShapeRenderer*>(renderers[k]))
            shape->outlineColor = edge.WithAlpha(edge.a * keep);
    }
}
