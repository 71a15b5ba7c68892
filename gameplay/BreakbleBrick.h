// A breakable wall: a stack of 3D debris pieces that hang together until the wall bursts.
//
// The wall's 2D object (a parent of this component, tagged "BreakableBrick") is what characters
// push at and what the getaway car drives into. In a power level the brick is the level's job
// object: once enough characters have pushed long enough the level calls OnCompleteJob(), the
// wall bursts and the level is won. Outside power levels the car breaks it on its way, also after
// play has stopped.
//
// Breaking: the pieces fall again and take part in physics, BREAK_WALL plays, 0.05 s later an
// explosion force of `power` pushes every 3D body within `radius` of `breakingPoint` away from it
// (shifted down by `upwards`), and 0.1 s after that a power level with a character requirement
// cheers (HURAAAA). Breaking a broken brick again repeats all of this on the loose pieces.
// On desktop builds the Space key breaks the brick.
#pragma once

#include <vector>

#include "core/ITargetPower.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

class Level;

class BreakbleBrick : public eng::Component, public ITargetPower {
    ENG_COMPONENT(BreakbleBrick)

    float power = 1;
    // Centre of the explosion; the brick itself when not authored.
    eng::Ref<eng::GameObject> breakingPoint;
    float radius = 1.5f;
    float upwards = 1;

    // Seconds from the break to the explosion, and from the explosion to the cheer.
    static constexpr float kExplosionDelay = 0.05f;
    static constexpr float kCheerDelay = 0.1f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void OnBreakingBrick();
    void OnCompleteJob() override;

    const std::vector<eng::Ref<eng::Rigidbody>>& rigids() const { return *_rigids; }
    const std::vector<eng::Ref<eng::Collider>>& colliders() const { return *_colliders; }

private:
    // The level among the brick's parents, or none.
    Level* OwnerLevel() const;
    void Explode();

    // The debris pieces among the children: their 3D bodies and their 3D colliders.
    eng::Runtime<std::vector<eng::Ref<eng::Rigidbody>>> _rigids;
    eng::Runtime<std::vector<eng::Ref<eng::Collider>>> _colliders;
};
