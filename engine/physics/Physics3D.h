// The 3D physics module (Bullet), stepped right after the 2D one with the same step. Before each
// step bodies and colliders are brought up to date with the scene (made, removed, teleported
// where code moved them, kinematic bodies follow their transform); after it dynamic bodies are
// written back into their transforms. There are no 3D contact events.
//
// Queries look at the current scene (the same update runs first) and include triggers.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace eng {

class Collider;
class Rigidbody;
struct Body3D;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
};

class Physics3D : public Module {
public:
    Physics3D();
    ~Physics3D() override;
    int Priority() const override { return 20; }
    void PhysicsStep(float dt) override;
    void OnComponentDestroyed(Component* c) override;

    static Physics3D* Instance();

    static Vec3 gravity();
    static void SetGravity(Vec3 g);

    // Colliders within `radius` of `center` on the layers of `layerMask`, in creation order.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = ~0u);
    // The closest collider along the ray within `maxDistance`; colliders containing the origin are
    // not hit. Fills `hit` and returns true on a hit.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                        uint32_t layerMask = ~0u);

    void Sync();
    void Register(Rigidbody* rb);
    void Register(Collider* c);

private:
    friend class Rigidbody;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
