/*
 * Keeps a Bullet world in step with the scene's Rigidbody and Collider components, and answers
 * sphere and ray queries with its own geometry tests on the colliders. Sync is the hub: it first
 * creates, moves or removes bodies, then sorts solid colliders into free-standing static objects
 * or compound shapes carried by a body, and rebuilds just the compounds that changed. PhysicsStep
 * runs Sync, simulates, and writes dynamic poses back into the transforms; queries run Sync first
 * too. Cached values beside each Bullet object, such as the transform version, tell later passes
 * what is already applied.
 */
#include "engine/physics/Physics3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Body3D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

ENG_REGISTER_MODULE(Physics3D);

namespace {

// Body-space shapes are recomputed from world poses on each Sync, so rounding makes them differ
// slightly. This slack keeps a moving body from having its compound rebuilt for such noise.
constexpr float kShapeTolerance = 1e-4f;
// Shapes thinner than this have no physical body (queries still see them).
constexpr float kMinExtent = 1e-4f;

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// Exact on purpose: a resting body that Bullet left untouched compares equal, so WriteBack leaves
// its transform alone.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

bool Near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) <= kShapeTolerance && std::fabs(a.y - b.y) <= kShapeTolerance &&
           std::fabs(a.z - b.z) <= kShapeTolerance;
}

// The absolute value of the dot product is used because q and -q are the same rotation. The limit
// lets through a turn of roughly 0.05 degrees.
bool SameShape(const ChildShape3D& a, const ChildShape3D& b) {
    return a.kind == b.kind && Near(a.center, b.center) &&
           std::fabs(Quat::Dot(a.rotation, b.rotation)) > 1 - 1e-7f && Near(a.halfExtents, b.halfExtents) &&
           std::fabs(a.radius - b.radius) <= kShapeTolerance;
}

bool SameWorldShape(const Shape3D& a, const Shape3D& b) {
    return SameShape({a.kind, a.center, a.rotation, a.halfExtents, a.radius},
                     {b.kind, b.center, b.rotation, b.halfExtents, b.radius});
}

// The limit applies to half extents and to the radius, so a box must be thicker than 0.0002 on
// each axis. A flat box with one zero extent is not solid.
bool Solid(const ChildShape3D& s) {
    return s.kind == Shape3D::Kind::Sphere
               ? s.radius > kMinExtent
               : s.halfExtents.x > kMinExtent && s.halfExtents.y > kMinExtent && s.halfExtents.z > kMinExtent;
}

// Bodies, objects and compounds hold raw pointers to shapes, so the caller must keep the result
// alive as long as Bullet can reach it.
std::unique_ptr<btCollisionShape> MakeShape(const ChildShape3D& s) {
    if (s.kind == Shape3D::Kind::Sphere) return std::make_unique<btSphereShape>(s.radius);
    auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
    // Keep the collision margin inside small boxes.
    float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
    // A smallest half extent of 0.01 gives a margin of 0.005.
    if (smallest < 0.04f) box->setMargin(smallest * 0.5f);
    return box;
}

// A top bit turns the int negative, but Bullet tests group against mask bitwise, so the pattern
// still works.
int GroupOf(int layer) {
    return static_cast<int>(Layers::Bit(layer));
}
int MaskOf(int layer) {
    return static_cast<int>(Layers::CollisionMask(layer));
}

bool InMask(const Collider* c, uint32_t mask) {
    return (mask & Layers::Bit(c->gameObject()->layer())) != 0;
}

// Damping factor per second that removes `drag` of the velocity the way a drag coefficient does.
float DampingOf(float drag) {
    // Bullet multiplies velocity by (1 - damping)^dt, which here becomes exp(-drag * dt). Drag 1
    // gives damping of about 0.632, leaving about 36.8% of the velocity after one second. Negative
    // drag counts as 0.
    return Clamp01(1.0f - std::exp(-std::max(0.0f, drag)));
}

}  // namespace

// Member order matters: the world uses the dispatcher, broadphase, solver and configuration, so it
// is declared after them and destroyed before them.
struct Physics3D::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Neither list owns its components. A destroyed component leaves a null entry until Compact,
    // so loops over the lists must skip nulls.
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    size_t holes = 0;
    // The collision matrix version last applied; a different current version makes Sync renew the
    // filters of bodies and static objects.
    uint64_t layersVersion = 0;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        layersVersion = Layers::MatrixVersion();
    }

    ~Impl() {
        // Bullet objects are taken out here, while the world member still exists.
        for (Rigidbody* rb : bodies)
            if (rb) DestroyBody(rb);
        for (Collider* c : colliders)
            if (c) DestroyFixed(c);
    }

    // ---- bodies -----------------------------------------------------------------------------

    void RemoveFromWorld(Body3D& b) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    // The filter comes from the layer of the Rigidbody's object, so colliders on child objects
    // collide by that layer too. Queries instead look at the layer of the collider's own object.
    void AddToWorld(Body3D& b, Rigidbody* rb) {
        b.layer = rb->gameObject()->layer();
        // A body without solid shapes gets mask 0 and pairs with nothing, yet it still moves and
        // falls.
        int mask = b.built.empty() ? 0 : MaskOf(b.layer);
        world.addRigidBody(b.body.get(), GroupOf(b.layer), mask);
        b.inWorld = true;
        // Adding a body can make Bullet assign the world gravity, so the body's own setting is
        // applied afterwards.
        ApplyGravity(b, rb);
    }

    void ApplyGravity(Body3D& b, Rigidbody* rb) {
        b.useGravity = rb->useGravity;
        btRigidBody* body = b.body.get();
        // Both parts are needed: the flag decides whether later world gravity changes reach the
        // body, and setGravity replaces the value it already holds.
        if (rb->useGravity) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(world.getGravity());
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
    }

    // Mass, inertia and the kinematic flag.
    void ApplyMass(Body3D& b, Rigidbody* rb) {
        btRigidBody* body = b.body.get();
        b.kinematic = rb->isKinematic;
        // The requested mass is cached, not the replacement chosen below, so a mass of 0 does not
        // look like a new change on each Sync.
        b.mass = rb->mass;
        if (rb->isKinematic) {
            // Mass 0 gives infinite inertia, so forces and contacts cannot move the body; its
            // transform alone drives it.
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            float m = rb->mass;
            // Written as a negation so that NaN is caught along with zero and negative values.
            if (!(m > 0)) {
                Log::Error("Rigidbody on '" + rb->gameObject()->name() + "': mass " + std::to_string(m) +
                           " is not above 0; using 0.0001");
                m = 1e-4f;
            }
            // Fallback for a body without shapes: the inertia of a solid cube with edge 1, m * (1
            // + 1) / 12. Mass 3 gives 0.5 per axis. Zero inertia would make Bullet lock the
            // rotation.
            btVector3 inertia(m / 6, m / 6, m / 6);
            if (!b.built.empty()) b.compound->calculateLocalInertia(m, inertia);
            body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setMassProps(m, inertia);
            // setMassProps changes the local inertia; the world-space tensor has to be recomputed
            // from it.
            body->updateInertiaTensor();
            // Forced, because a plain state change is ignored by Bullet while DISABLE_DEACTIVATION
            // is set, which is the state a formerly kinematic body is in.
            body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        }
    }

    // The body starts with an empty shape and placeholder mass 1. ApplyMass replaces the mass at
    // once; the colliders arrive later in the same Sync through RebuildShape.
    void CreateBody(Rigidbody* rb) {
        auto b = new Body3D();
        b->compound = std::make_unique<btCompoundShape>();
        b->empty = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->empty.get(), btVector3(1, 1, 1));
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserPointer(rb);
        // Far below Bullet's defaults, so slowly moving bodies stay awake longer.
        b->body->setSleepingThresholds(0.05f, 0.05f);
        Transform& t = rb->transform();
        btTransform xf = PoseOf(t);
        b->body->setWorldTransform(xf);
        b->body->setInterpolationWorldTransform(xf);
        // Recording the pose and version now means neither SyncBody nor WriteBack mistakes the
        // starting pose for a move.
        b->last = xf;
        b->version = t.Version();
        *rb->body_ = b;
        ApplyMass(*b, rb);
        ApplyDamping(*b, rb);
        AddToWorld(*b, rb);
        // A velocity stored before the body existed is handed over once and then cleared.
        b->body->setLinearVelocity(ToBt(*rb->pendingVelocity_));
        *rb->pendingVelocity_ = {};
    }

    void ApplyDamping(Body3D& b, Rigidbody* rb) {
        b.drag = rb->drag;
        b.angularDrag = rb->angularDrag;
        b.body->setDamping(DampingOf(rb->drag), DampingOf(rb->angularDrag));
    }

    // Frees the Bullet side while the component lives on. The body leaves the world first because
    // the world keeps a raw pointer to it.
    void DestroyBody(Rigidbody* rb) {
        Body3D* b = *rb->body_;
        if (!b) return;
        RemoveFromWorld(*b);
        delete b;
        *rb->body_ = nullptr;
    }

    void SyncBody(Rigidbody* rb, bool refilter) {
        // The velocity is lost with the body; enabling the component again builds a new one at the
        // current transform.
        if (!rb->isActiveAndEnabled()) {
            DestroyBody(rb);
            return;
        }
        if (!*rb->body_) CreateBody(rb);
        Body3D& b = **rb->body_;
        // Bullet files a body by its static or dynamic state when it is added, so the body is
        // taken out while mass and kinematic flag change.
        if (b.kinematic != rb->isKinematic || b.mass != rb->mass) {
            RemoveFromWorld(b);
            ApplyMass(b, rb);
            AddToWorld(b, rb);
        }
        if (b.drag != rb->drag || b.angularDrag != rb->angularDrag) ApplyDamping(b, rb);
        if (b.useGravity != rb->useGravity) ApplyGravity(b, rb);
        // Group and mask are fixed when a body is added, so a new filter takes a removal and a
        // fresh add.
        if (refilter || b.layer != rb->gameObject()->layer()) {
            RemoveFromWorld(b);
            AddToWorld(b, rb);
        }
        Transform& t = rb->transform();
        // A differing version means something other than WriteBack moved the transform, since
        // WriteBack stores the version it produces. The scene wins and the body is teleported; its
        // velocity is kept.
        if (t.Version() != b.version) {
            btTransform xf = PoseOf(t);
            b.body->setWorldTransform(xf);
            // Bullet derives a kinematic body's velocity from the gap between its interpolation
            // and world poses. Setting both leaves no gap, so the jump does not count as motion.
            b.body->setInterpolationWorldTransform(xf);
            if (b.inWorld) world.updateSingleAabb(b.body.get());
            // A sleeping body would otherwise hang at the new place without falling.
            if (!b.kinematic) b.body->activate(true);
            b.last = xf;
            b.version = t.Version();
        }
    }

    void RebuildShape(Body3D& b, Rigidbody* rb, std::vector<ChildShape3D>&& shapes) {
        RemoveFromWorld(b);
        auto compound = std::make_unique<btCompoundShape>();
        std::vector<std::unique_ptr<btCollisionShape>> children;
        for (const ChildShape3D& s : shapes) {
            children.push_back(MakeShape(s));
            compound->addChildShape(btTransform(ToBt(s.rotation), ToBt(s.center)), children.back().get());
        }
        // The body is switched to its new shape before the assignments below free the old one. The
        // old compound is then released before the children it points to.
        b.body->setCollisionShape(shapes.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                                 : compound.get());
        b.compound = std::move(compound);
        b.children = std::move(children);
        b.built = std::move(shapes);
        // Must follow the assignment to built and compound, since ApplyMass reads both for the
        // inertia and AddToWorld reads built for the mask.
        ApplyMass(b, rb);
        AddToWorld(b, rb);
    }

    // ---- static colliders -------------------------------------------------------------------

    void DestroyFixed(Collider* c) {
        // Does nothing when there is no static object, so Sync can call it freely for colliders
        // that should not have one.
        StaticCollider3D* f = c->state_->fixed;
        if (!f) return;
        world.removeCollisionObject(f->object.get());
        delete f;
        c->state_->fixed = nullptr;
    }

    // Handles a solid collider with no Rigidbody above it. A size or kind change replaces the
    // object, a pose change moves it, and a layer change re-adds it.
    void SyncFixed(Collider* c, bool refilter) {
        Shape3D shape = c->WorldShape();
        ChildShape3D as{shape.kind, shape.center, shape.rotation, shape.halfExtents, shape.radius};
        if (!Solid(as)) {
            DestroyFixed(c);
            return;
        }
        StaticCollider3D* f = c->state_->fixed;
        int layer = c->gameObject()->layer();
        if (f && (f->built.kind != shape.kind || !Near(f->built.halfExtents, shape.halfExtents) ||
                  std::fabs(f->built.radius - shape.radius) > kShapeTolerance)) {
            DestroyFixed(c);  // the size changed: new shape
            f = nullptr;
        }
        if (!f) {
            f = new StaticCollider3D();
            f->shape = MakeShape(as);
            f->object = std::make_unique<btCollisionObject>();
            f->object->setCollisionShape(f->shape.get());
            f->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            f->object->setUserPointer(c);
            // The shape is centred on its own origin, so the object's transform carries the whole
            // pose and a move needs no new shape.
            f->object->setWorldTransform(btTransform(ToBt(shape.rotation), ToBt(shape.center)));
            f->built = shape;
            f->layer = layer;
            world.addCollisionObject(f->object.get(), GroupOf(layer), MaskOf(layer));
            c->state_->fixed = f;
            return;
        }
        // Kind and size already match here, so a difference is in position or rotation. Comparing
        // with the last applied shape lets small moves add up: two shifts of 0.00006 make 0.00012,
        // which passes the 0.0001 tolerance.
        if (!SameWorldShape(f->built, shape)) {
            f->object->setWorldTransform(btTransform(ToBt(shape.rotation), ToBt(shape.center)));
            // Static objects do not move by themselves, so their broadphase box is refreshed by
            // hand.
            world.updateSingleAabb(f->object.get());
            f->built = shape;
        }
        if (refilter || layer != f->layer) {
            world.removeCollisionObject(f->object.get());
            f->layer = layer;
            world.addCollisionObject(f->object.get(), GroupOf(layer), MaskOf(layer));
        }
    }

    // Body space shape of a collider carried by a body at `pose`.
    static ChildShape3D InBody(const Shape3D& s, const btTransform& pose) {
        // Undoes the body's translation, then its rotation. For a body at (10, 0, 0) turned 90
        // degrees about z, a collider at (10, 2, 0) has offset (0, 2, 0) and lands at (2, 0, 0) in
        // body space.
        Quat inv = FromBt(pose.getRotation()).Inverse();
        ChildShape3D out;
        out.kind = s.kind;
        out.center = inv * (s.center - FromBt(pose.getOrigin()));
        out.rotation = (inv * s.rotation).Normalized();
        out.halfExtents = s.halfExtents;
        out.radius = s.radius;
        return out;
    }

    // ---- stepping ---------------------------------------------------------------------------

    void WriteBack() {
        for (Rigidbody* rb : bodies) {
            if (!rb) continue;
            Body3D* b = *rb->body_;
            // Kinematic bodies are skipped because their transforms are the source of their pose.
            if (!b || b->kinematic || !b->inWorld) continue;
            const btTransform& xf = b->body->getWorldTransform();
            if (SameTransform(xf, b->last)) continue;
            Transform& t = rb->transform();
            t.SetPositionAndRotation(FromBt(xf.getOrigin()), FromBt(xf.getRotation()).Normalized());
            b->last = xf;
            // Read after the write, so that the next SyncBody does not take this change for a
            // teleport.
            b->version = t.Version();
        }
    }

    // Matches the choice made in Sync: a collider under a Rigidbody that has no body, for example
    // a disabled one, is absent from queries as well. Triggers and thin shapes do count. Relies on
    // a preceding Sync.
    bool Participates(Collider* c) const {
        if (!c->isActiveAndEnabled()) return false;
        Rigidbody* rb = c->GetComponentInParent<Rigidbody>();
        return !rb || *rb->body_ != nullptr;
    }

    // Called at the end of a step, when no loop is walking the lists. The remaining entries keep
    // their registration order.
    void Compact() {
        if (holes == 0) return;
        std::erase(bodies, nullptr);
        std::erase(colliders, nullptr);
        holes = 0;
    }
};

Physics3D::Physics3D() : impl_(std::make_unique<Impl>()) {}
Physics3D::~Physics3D() = default;

// Returns null without a world, unlike the static calls below, which need a module and abort if it
// is missing.
Physics3D* Physics3D::Instance() {
    World* w = World::TryGet();
    return w ? w->GetModule<Physics3D>() : nullptr;
}

// Just queues the component; its body is made by the next Sync. The flag keeps a repeated call
// from listing it twice.
void Physics3D::Register(Rigidbody* rb) {
    if (*rb->registered_) return;
    *rb->registered_ = true;
    impl_->bodies.push_back(rb);
}

void Physics3D::Register(Collider* c) {
    if (c->state_->registered) return;
    c->state_->registered = true;
    impl_->colliders.push_back(c);
}

// Bodies go first because collider shapes are expressed relative to body poses, which must be
// current by then.
void Physics3D::Sync() {
    Impl& m = *impl_;
    bool refilter = Layers::MatrixVersion() != m.layersVersion;
    m.layersVersion = Layers::MatrixVersion();
    for (size_t i = 0; i < m.bodies.size(); ++i)
        if (Rigidbody* rb = m.bodies[i]) m.SyncBody(rb, refilter);

    // Solid shapes per body, in collider order.
    std::map<Body3D*, std::vector<ChildShape3D>> shapes;
    for (Rigidbody* rb : m.bodies)
        if (rb && *rb->body_) shapes[*rb->body_];
    for (Collider* c : m.colliders) {
        if (!c) continue;
        Rigidbody* rb = c->isActiveAndEnabled() ? c->GetComponentInParent<Rigidbody>() : nullptr;
        // A collider that was disabled, became a trigger or came under a Rigidbody gives up its
        // static object here.
        if (!c->isActiveAndEnabled() || c->isTrigger || rb) m.DestroyFixed(c);
        // Triggers get no Bullet object and cause no contacts; queries find them through the
        // collider list.
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        if (!rb) {
            m.SyncFixed(c, refilter);
            continue;
        }
        Body3D* b = *rb->body_;
        // The Rigidbody exists but has no body, so the collider takes no part in the simulation,
        // not even as a static one.
        if (!b) continue;
        ChildShape3D s = Impl::InBody(c->WorldShape(), b->body->getWorldTransform());
        if (Solid(s)) shapes[b].push_back(s);
    }
    for (Rigidbody* rb : m.bodies) {
        if (!rb || !*rb->body_) continue;
        Body3D& b = **rb->body_;
        // A body that lost its last solid collider has an empty list here, which differs from what
        // was built and so clears its shape.
        std::vector<ChildShape3D>& want = shapes[&b];
        bool same = want.size() == b.built.size();
        for (size_t i = 0; same && i < want.size(); ++i)
            same = SameShape(want[i], b.built[i]);
        if (!same) m.RebuildShape(b, rb, std::move(want));
    }
}

// Zero substeps makes Bullet advance once by exactly dt, without splitting or interpolating, so
// WriteBack reads the true result of the step.
void Physics3D::PhysicsStep(float dt) {
    Impl& m = *impl_;
    Sync();
    // A 2D level has no 3D bodies until debris appears: nothing to simulate.
    if (m.world.getNumCollisionObjects() > 0) m.world.stepSimulation(dt, 0);
    m.WriteBack();
    m.Compact();
}

// Bullet objects carry a pointer to their component, so they are removed before it goes away. The
// list entry is set to null, not erased, which keeps positions stable until Compact.
void Physics3D::OnComponentDestroyed(Component* comp) {
    Impl& m = *impl_;
    if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
        if (!*rb->registered_) return;
        m.DestroyBody(rb);
        if (auto it = std::find(m.bodies.begin(), m.bodies.end(), rb); it != m.bodies.end()) {
            *it = nullptr;
            ++m.holes;
        }
        *rb->registered_ = false;
    } else if (auto* c = dynamic_cast<Collider*>(comp)) {
        if (!c->state_->registered) return;
        m.DestroyFixed(c);
        if (auto it = std::find(m.colliders.begin(), m.colliders.end(), c); it != m.colliders.end()) {
            *it = nullptr;
            ++m.holes;
        }
        c->state_->registered = false;
    }
}

// ---- static API -------------------------------------------------------------------------------

namespace {

Physics3D& Module3D() {
    Physics3D* p = World::Get().GetModule<Physics3D>();
    if (!p) {
        Log::Error("Physics3D: the world has no 3D physics module");
        std::abort();
    }
    return *p;
}

// For a box, the centre is brought into box space and clamped to the nearest box point. With half
// extents 1, centre (2, 0, 0) clamps to (1, 0, 0), so radius 1 just touches. A centre inside
// clamps to itself and touches even with radius 0.
bool SphereTouches(const Shape3D& s, Vec3 c, float r) {
    if (s.kind == Shape3D::Kind::Sphere) return Vec3::Distance(s.center, c) <= s.radius + r;
    Vec3 p = s.rotation.Inverse() * (c - s.center);
    Vec3 q{Clamp(p.x, -s.halfExtents.x, s.halfExtents.x), Clamp(p.y, -s.halfExtents.y, s.halfExtents.y),
           Clamp(p.z, -s.halfExtents.z, s.halfExtents.z)};
    return (p - q).SqrLength() <= r * r;
}

// Distance along a unit ray to where it enters the shape; false when it misses, starts inside or
// the shape lies behind.
bool RayEnters(const Shape3D& s, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    if (s.kind == Shape3D::Kind::Sphere) {
        Vec3 oc = o - s.center;
        // With a unit direction the hit solves t² + 2bt + c = 0. From x = -3 along +x towards a
        // unit sphere at the origin, b = -3, c = 8 and disc = 1, so t = 2.
        float b = Vec3::Dot(oc, d);
        float c = oc.SqrLength() - s.radius * s.radius;
        // Negative c means the origin is inside the sphere.
        if (c < 0) return false;
        float disc = b * b - c;
        if (disc < 0) return false;
        t = -b - std::sqrt(disc);
        if (t < 0) return false;
        normal = (o + d * t - s.center).Normalized();
        return true;
    }
    Quat inv = s.rotation.Inverse();
    Vec3 lo = inv * (o - s.center), ld = inv * d;
    const float ol[3] = {lo.x, lo.y, lo.z}, dl[3] = {ld.x, ld.y, ld.z};
    const float h[3] = {s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
    // Slab test in box space: tmin is the latest entry and tmax the earliest exit over the axes.
    // From (-3, 0.5, 0) along +x with half extents 1, x gives 2 and 4, y and z set no limit, so t
    // = 2 with normal -x.
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab would divide by almost zero. It misses if it starts outside the
        // slab; otherwise this axis sets no limit.
        if (std::fabs(dl[i]) < 1e-9f) {
            if (std::fabs(ol[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - ol[i]) / dl[i], t2 = (h[i] - ol[i]) / dl[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            // The entered face points against the ray on this axis.
            sign = dl[i] > 0 ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // A negative entry means the ray starts inside the box or the box lies behind it.
    if (axis < 0 || tmin < 0) return false;
    t = tmin;
    Vec3 ln{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
    normal = s.rotation * ln;
    return true;
}

}  // namespace

Vec3 Physics3D::gravity() {
    return FromBt(Module3D().impl_->world.getGravity());
}

// Bodies with useGravity off keep zero gravity, because their flag excludes them from this update.
void Physics3D::SetGravity(Vec3 g) {
    Module3D().impl_->world.setGravity(ToBt(g));
}

// Results come in registration order, not by distance. A negative radius is treated as 0, a point
// test.
std::vector<Collider*> Physics3D::OverlapSphere(Vec3 center, float radius, uint32_t layerMask) {
    Physics3D& m = Module3D();
    m.Sync();
    std::vector<Collider*> out;
    for (Collider* c : m.impl_->colliders) {
        if (!c || !InMask(c, layerMask) || !m.impl_->Participates(c)) continue;
        if (SphereTouches(c->WorldShape(), center, std::max(0.0f, radius))) out.push_back(c);
    }
    return out;
}

bool Physics3D::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    Vec3 d = direction.Normalized();
    // A zero direction and a negative or NaN distance are refused; infinity is allowed. The hit is
    // left unwritten whenever the result is false.
    if (d.SqrLength() == 0 || !(maxDistance >= 0)) return false;
    Physics3D& m = Module3D();
    m.Sync();
    bool found = false;
    // Starting at maxDistance makes the limit inclusive: a hit at exactly that distance counts.
    float best = maxDistance;
    for (Collider* c : m.impl_->colliders) {
        if (!c || !InMask(c, layerMask) || !m.impl_->Participates(c)) continue;
        float t;
        Vec3 n;
        if (!RayEnters(c->WorldShape(), origin, d, t, n) || t > best) continue;
        // On an exact tie the collider registered earlier is kept.
        if (found && t == best) continue;
        best = t;
        found = true;
        hit.collider = c;
        hit.distance = t;
        hit.point = origin + d * t;
        hit.normal = n;
    }
    return found;
}

}  // namespace eng
