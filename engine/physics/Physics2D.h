// The 2D physics module (Box2D). Each physics step it
//   1. brings bodies and fixtures up to date with the scene: bodies of objects moved by code,
//      tweens or drags are teleported there, bodies and colliders that became live are made,
//      those that stopped being live (inactive object, disabled collider) are removed, and
//      collider size, trigger and layer changes are applied;
//   2. steps the world;
//   3. writes moving bodies back into their transforms (x, y and the z angle);
//   4. delivers the contact events of the step: trigger end, then trigger begin and collision
//      begin, then trigger stay (every step while a trigger pair overlaps).
// Events go to the live components of each collider's object and, when the collider's body
// sits on another object (a parent with the Rigidbody2D), to that object's components too.
// A trigger pair ends when either collider is disabled, deactivated or destroyed.
// Trigger pairs between a kinematic body and a static or kinematic one are reported as well;
// solid contacts need a dynamic body on one side. Layers::Collides decides every pair.
//
// Queries run against the current scene: they first apply the same update as step 1, so an
// object moved a moment ago is found where it is now. Trigger colliders are included.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

class b2World;

namespace eng {

class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;  // distance / the ray's length
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D : public Module {
public:
    Physics2D();
    ~Physics2D() override;
    int Priority() const override { return 10; }
    void PhysicsStep(float dt) override;
    void OnComponentDestroyed(Component* c) override;

    // The module of the current world, or nullptr when there is none.
    static Physics2D* Instance();

    static Vec2 gravity();
    static void SetGravity(Vec2 g);

    // Colliders overlapping a box (angle in degrees) on the layers of `layerMask`, closest to the
    // camera first (smallest world z; among equal z the most recently created first).
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                                  uint32_t layerMask = ~0u);
    // The first of OverlapBoxAll, or nullptr.
    static Collider2D* OverlapBox(Vec2 center, Vec2 size, float angleDeg, uint32_t layerMask = ~0u);
    // Colliders containing a world point, closest to the camera first.
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = ~0u);
    // The topmost collider containing a world point, or nullptr.
    static Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = ~0u);
    // The first collider along a ray (colliders containing the origin are not hit).
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                uint32_t layerMask = ~0u);

    // Step 1 above; queries and Rigidbody2D calls run it themselves.
    void Sync();
    void Register(Rigidbody2D* rb);
    void Register(Collider2D* c);
    b2World& world();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
