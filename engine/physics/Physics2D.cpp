/*
 * Runs the Box2D world behind the 2D components: a step copies component state into bodies and
 * fixtures, advances the solver, writes the new poses to the transforms and then delivers touch
 * events. The copying is done by Sync, which the overlap and ray queries also run, so they see
 * changes made since the last step. Within Sync, bodies come before the colliders that attach to
 * them, and mass comes last because it depends on the finished fixtures. Touch events come from
 * comparing the pairs of this step with those of the last one.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Shape2DBox2D.h"

namespace eng {

ENG_REGISTER_MODULE(Physics2D);

namespace {

// Shapes that moved less than this relative to their body keep their fixtures.
constexpr float kShapeTolerance = 1e-4f;
// Rays longer than this are cut (Box2D needs a finite end point).
constexpr float kMaxRayLength = 1e5f;

using PairKey = std::pair<uint64_t, uint64_t>;

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
// Null for the static bodies made for colliders without a Rigidbody2D, because only CreateBody
// stores a pointer. Callers use this to tell the two kinds of body apart.
Rigidbody2D* RigidbodyOf(b2Body* b) {
    return reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// The smaller number goes first, so colliders 7 and 3 give {3, 7} whichever is passed first.
// Creation numbers are used instead of addresses because they are not reused and sort the same way
// in each run.
PairKey KeyOf(const Collider2D* a, const Collider2D* b) {
    uint64_t x = a->creationOrder(), y = b->creationOrder();
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

// Gives null for a null object and for one that no shared pointer owns any more.
std::shared_ptr<Object> Keep(Object* o) {
    return o ? o->weak_from_this().lock() : nullptr;
}

// Closest to the camera first; among equal depth the most recently created first.
bool TopmostFirst(Collider2D* a, Collider2D* b) {
    float za = a->transform().position().z, zb = b->transform().position().z;
    if (std::fabs(za - zb) > 1e-6f) return za < zb;
    return a->creationOrder() > b->creationOrder();
}

// The map from a collider object's local plane into the space of its body:
// body point = (m[0] m[2]; m[1] m[3]) * local + (m[4], m[5]).
struct BodyMap {
    float m[6] = {};
    float radiusScale = 1;
    float magnitude = 0;  // size of the world coordinates involved (for the rounding allowance)
};

// Rotates the scaled local axes into the world, drops z and then undoes the body's rotation and
// position. With an unrotated body at (2, 0) and an unrotated object at (3, 0) with scale 2, the
// map is {2, 0, 0, 2, 1, 0}: local (1, 0) lands on (3, 0) in body space, which is (5, 0) in the
// world.
BodyMap BodyMapOf(const Transform& t, const b2Body* body) {
    BodyMap r;
    Vec3 pos = t.position();
    Quat q = t.rotation();
    Vec3 sc = t.lossyScale();
    Vec3 ax = q * Vec3{sc.x, 0, 0};
    Vec3 ay = q * Vec3{0, sc.y, 0};
    const b2Transform& xf = body->GetTransform();
    const float c = xf.q.c, s = xf.q.s;
    const float dx = pos.x - xf.p.x, dy = pos.y - xf.p.y;
    r.m[0] = c * ax.x + s * ax.y;
    r.m[1] = -s * ax.x + c * ax.y;
    r.m[2] = c * ay.x + s * ay.y;
    r.m[3] = -s * ay.x + c * ay.y;
    r.m[4] = c * dx + s * dy;
    r.m[5] = -s * dx + c * dy;
    r.radiusScale = std::max(std::fabs(sc.x), std::fabs(sc.y));
    r.magnitude =
        std::max(std::fabs(pos.x), std::fabs(pos.y)) + std::max(std::fabs(xf.p.x), std::fabs(xf.p.y));
    return r;
}

// Exact equality of two shape lists; `reach` gets the largest |x| + |y| of their points.
bool IdenticalShapes(const std::vector<Shape2D>& a, const std::vector<Shape2D>& b, float& reach) {
    if (a.size() != b.size()) return false;
    reach = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const Shape2D& x = a[i];
        const Shape2D& y = b[i];
        if (x.kind != y.kind || x.radius != y.radius || x.points.size() != y.points.size()) return false;
        for (size_t k = 0; k < x.points.size(); ++k) {
            if (!(x.points[k] == y.points[k])) return false;
            reach = std::max(reach, std::fabs(x.points[k].x) + std::fabs(x.points[k].y));
        }
    }
    return true;
}

// Largest difference between the points or radii of two lists of the same layout.
float ShapeDeviation(const std::vector<Shape2D>& a, const std::vector<Shape2D>& b) {
    // Both lists must have the same layout, since b is indexed with the counts of a. SyncCollider
    // calls this only after SameShapes has passed or the fixtures were just built from the same
    // list.
    float d = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        d = std::max(d, std::fabs(a[i].radius - b[i].radius));
        for (size_t k = 0; k < a[i].points.size(); ++k)
            d = std::max({d, std::fabs(a[i].points[k].x - b[i].points[k].x),
                          std::fabs(a[i].points[k].y - b[i].points[k].y)});
    }
    return d;
}

// Reads the layer from the object rather than from the collider's stored state, so a layer change
// counts at once.
bool InMask(const Collider2D* c, uint32_t mask) {
    return (mask & Layers::Bit(c->gameObject()->layer())) != 0;
}

// Returning true keeps the query going until all fixtures are reported. Box2D compares its own
// slightly enlarged boxes here, so what is found may still miss the shape and needs an exact test
// afterwards.
struct Candidates final : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        return true;
    }
};

class LayerFilter final : public b2ContactFilter {
public:
    // Replaces Box2D's own category and mask filter with the layer matrix. Box2D keeps the outcome
    // for an existing contact until its fixture is refiltered, which is why SyncCollider calls
    // Refilter when a layer or the matrix changes.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider2D* ca = ColliderOf(a);
        Collider2D* cb = ColliderOf(b);
        return ca && cb && ca != cb && Layers::Collides(ca->gameObject()->layer(), cb->gameObject()->layer());
    }
};

}  // namespace

struct Physics2D::Impl {
    // A touching collider pair and the objects that hear about it (per side: the collider's
    // object and, when different, its body's object).
    struct Receivers {
        Ref<GameObject> of[2][2];
    };
    // Only trigger pairs keep their receivers (index into `receivers`): the trigger end needs them.
    struct Pair {
        PairKey key;
        Collider2D* col[2] = {nullptr, nullptr};
        bool trigger = false;
        // Means something only when `trigger` is set; a solid pair leaves it at 0, which can be
        // the entry of another pair.
        uint32_t recv = 0;
    };
    // A pair found touching in this step, before duplicates are dropped.
    struct Touch {
        PairKey key;
        bool trigger = false;
        Collider2D* col[2] = {nullptr, nullptr};
        b2Contact* contact = nullptr;
    };
    // Contact data captured when a solid contact begins, before the solver changes velocities.
    struct BeginInfo {
        Collider2D* a = nullptr;  // fixture A's collider (the normal points from A to B)
        Vec2 normal;
        std::vector<Vec2> points;
        Vec2 velocityA, velocityB;
    };
    enum class Kind { TriggerBegin, TriggerStay, TriggerEnd, CollisionBegin };
    struct Event {
        Kind kind = Kind::TriggerBegin;
        std::shared_ptr<Object> keep[4];  // both colliders and their objects stay readable
        Collider2D* col[2] = {nullptr, nullptr};
        Ref<GameObject> recv[2][2];
        BeginInfo info;
    };

    class Listener final : public b2ContactListener {
    public:
        explicit Listener(Impl& impl) : impl_(impl) {}
        // Called by Box2D during the world step. Sensor contacts are left out because trigger
        // events carry no contact data.
        void BeginContact(b2Contact* contact) override {
            b2Fixture* fa = contact->GetFixtureA();
            b2Fixture* fb = contact->GetFixtureB();
            if (fa->IsSensor() || fb->IsSensor()) return;
            Collider2D* ca = ColliderOf(fa);
            Collider2D* cb = ColliderOf(fb);
            if (!ca || !cb) return;
            PairKey key = KeyOf(ca, cb);
            // Colliders made of several fixtures can begin several contacts in one step; the first
            // one describes the hit for the whole pair.
            if (impl_.begins.count(key)) return;
            impl_.begins[key] = Capture(contact);
        }

    private:
        Impl& impl_;
    };

    static BeginInfo Capture(b2Contact* contact) {
        BeginInfo info;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        info.a = ColliderOf(fa);
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        info.normal = FromB2(wm.normal);
        for (int i = 0; i < n; ++i)
            info.points.push_back(FromB2(wm.points[i]));
        // Both velocities are taken at the same world point, because a turning body moves at a
        // different speed at each place: 2 radians per second adds 6 units per second at 3 units
        // from the centre. Without manifold points, wm.points holds nothing usable, so the centre
        // of mass of body A stands in.
        b2Vec2 at = n > 0 ? wm.points[0] : fa->GetBody()->GetWorldCenter();
        info.velocityA = FromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(at));
        info.velocityB = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(at));
        return info;
    }

    b2World world{b2Vec2(0, -9.81f)};
    LayerFilter filter;
    Listener listener{*this};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    // Number of null entries in `bodies` and `colliders`. A destroyed component is nulled out
    // instead of erased, so entries do not shift under a loop that is running over the list;
    // Compact removes the gaps later.
    size_t holes = 0;
    std::vector<Pair> pairs;  // touching last step, sorted by key
    // CollectEvents fills this list and `nextReceivers`, then swaps both with the current ones, so
    // the storage of the two sets is reused from step to step.
    std::vector<Pair> nextPairs;
    std::vector<Receivers> receivers, nextReceivers;
    std::vector<Touch> touches;      // in the order found
    std::vector<PairKey> foundKeys;  // keys of the touches as last sorted
    std::vector<uint32_t> touchOrder;
    std::map<PairKey, BeginInfo> begins;
    // Trigger ends caused by destroyed colliders. They wait here until the next step delivers them
    // ahead of its own events.
    std::vector<Event> pendingEnds;
    uint64_t layersVersion = 0;
    uint64_t bodyEpoch = 1;  // counts destroyed Rigidbody2Ds
    // Scratch lists reused by every collider update.
    std::vector<Shape2D> scratchLocal, scratchMapped;

    Impl() {
        world.SetContactFilter(&filter);
        world.SetContactListener(&listener);
        // Every body stays awake, so contacts with a body that rests keep being updated
        // (trigger stay every step, new colliders next to a resting body are noticed).
        world.SetAllowSleeping(false);
        layersVersion = Layers::MatrixVersion();
    }

    // ---- bodies -----------------------------------------------------------------------------

    static GameObject* BodyObject(Collider2D* c) {
        b2Body* b = c->state_->body;
        if (b)
            if (Rigidbody2D* rb = RigidbodyOf(b)) return rb->gameObject();
        return c->gameObject();
    }

    // Puts all settings into the body definition and records the same values in `applied`, so the
    // ApplyParams call that follows finds nothing to change. The pending velocities are used up
    // here, the angular one being converted from degrees to radians.
    void CreateBody(Rigidbody2D* rb) {
        auto& s = *rb->state_;
        Transform& t = rb->transform();
        Pose2D pose = PoseOf(t);
        b2BodyDef d;
        d.type = ToB2(rb->bodyType);
        d.position = eng::ToB2(pose.position);
        d.angle = pose.angle;
        d.linearVelocity = eng::ToB2(s.pendingVelocity);
        d.angularVelocity = s.pendingAngular * kDeg2Rad;
        d.gravityScale = rb->gravityScale;
        d.linearDamping = std::max(0.0f, rb->linearDrag);
        d.angularDamping = std::max(0.0f, rb->angularDrag);
        d.fixedRotation = rb->freezeRotation;
        d.bullet = rb->isBullet;
        d.enabled = rb->simulated;
        d.userData.pointer = reinterpret_cast<uintptr_t>(rb);
        s.body = world.CreateBody(&d);
        s.applied = {rb->bodyType,    rb->mass,           rb->gravityScale, rb->linearDrag,
                     rb->angularDrag, rb->freezeRotation, rb->simulated,    rb->isBullet};
        CheckMass(rb);
        // Marks the transform as already copied. SyncBody compares this number and would otherwise
        // place the body a second time.
        s.version = t.Version();
        s.lastPos = pose.position;
        s.lastAngle = pose.angle;
        s.pendingVelocity = {};
        s.pendingAngular = 0;
        s.massDirty = true;
    }

    void DestroyBody(Rigidbody2D* rb) {
        auto& s = *rb->state_;
        if (!s.body) return;
        // Box2D frees the fixtures together with the body, so every collider on it has to drop its
        // handles first. Those colliders stay registered and look for a body again when they are
        // next synced.
        for (b2Fixture* f = s.body->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = ColliderOf(f)) ForgetFixtures(c);
        world.DestroyBody(s.body);
        s.body = nullptr;
        s.moveTarget.reset();
        s.restoreVelocity = false;
    }

    static void CheckMass(Rigidbody2D* rb) {
        if (!(rb->mass > 0))
            Log::Error("Rigidbody2D on '" + rb->gameObject()->name() + "': mass " + std::to_string(rb->mass) +
                       " is not above 0; using 0.0001");
    }

    void ApplyParams(Rigidbody2D* rb) {
        // `applied` holds what Box2D was last given, and only differences are passed on. Changing
        // the type or the rotation lock makes Box2D recompute the mass from the fixture densities,
        // so both mark the mass dirty and ApplyMass puts the authored value back.
        auto& s = *rb->state_;
        b2Body* b = s.body;
        Rigidbody2D::Applied& a = s.applied;
        if (a.type != rb->bodyType) {
            a.type = rb->bodyType;
            b->SetType(ToB2(a.type));
            s.massDirty = true;
        }
        if (a.gravityScale != rb->gravityScale) b->SetGravityScale(a.gravityScale = rb->gravityScale);
        // The record keeps the value as authored and only the argument is clamped. Storing the
        // clamped one would make a negative drag look changed on every sync.
        if (a.linearDrag != rb->linearDrag)
            b->SetLinearDamping(std::max(0.0f, a.linearDrag = rb->linearDrag));
        if (a.angularDrag != rb->angularDrag)
            b->SetAngularDamping(std::max(0.0f, a.angularDrag = rb->angularDrag));
        if (a.freezeRotation != rb->freezeRotation) {
            b->SetFixedRotation(a.freezeRotation = rb->freezeRotation);
            s.massDirty = true;
        }
        if (a.isBullet != rb->isBullet) b->SetBullet(a.isBullet = rb->isBullet);
        if (a.simulated != rb->simulated) b->SetEnabled(a.simulated = rb->simulated);
        if (a.mass != rb->mass) {
            a.mass = rb->mass;
            CheckMass(rb);
            s.massDirty = true;
        }
    }

    // Gives a dynamic body exactly its authored mass, spread over its solid fixtures.
    void ApplyMass(Rigidbody2D* rb) {
        auto& s = *rb->state_;
        s.massDirty = false;
        b2Body* b = s.body;
        if (!b || b->GetType() != b2_dynamicBody) return;
        const float m = rb->mass > 0 ? rb->mass : 1e-4f;
        float solid = 0;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            // With density 1 each solid fixture weighs as much as its area, which spreads the mass
            // by outline. Triggers get 0 so they add no weight. SetDensity alone leaves the body's
            // mass as it was; ResetMassData below takes the new densities in.
            f->SetDensity(f->IsSensor() ? 0.0f : 1.0f);
            if (!f->IsSensor()) {
                b2MassData fm;
                f->GetMassData(&fm);
                solid += fm.mass;
            }
        }
        b2MassData md;
        if (solid > 1e-9f) {
            b->ResetMassData();
            b->GetMassData(&md);
            // Scaling mass and inertia by the same factor keeps the centre of mass and the
            // distribution. A 2 x 1 box weighs 2 at density 1, so an authored mass of 6 gives k =
            // 3 and three times the inertia.
            float k = m / md.mass;
            md.mass = m;
            md.I *= k;
        } else {
            // No solid area to spread the mass over, for example when the body carries only
            // triggers. The mass then sits at the body's origin, and with zero inertia torques do
            // not turn it.
            md.mass = m;
            md.center.SetZero();
            md.I = 0;
        }
        b->SetMassData(&md);
    }

    void SyncBody(Rigidbody2D* rb) {
        auto& s = *rb->state_;
        // A body exists only while its component is active and enabled. Switching it off destroys
        // the body, and switching it on again makes a new one from the current transform.
        if (!rb->isActiveAndEnabled()) {
            DestroyBody(rb);
            return;
        }
        if (!s.body) CreateBody(rb);
        ApplyParams(rb);
        Transform& t = rb->transform();
        // WriteBack stores the version after its own writes, so a different number means something
        // else moved the transform. The body is placed there at once, and the last pose follows so
        // that WriteBack does not take the jump for motion of the body.
        if (t.Version() != s.version) {
            Pose2D p = PoseOf(t);
            s.body->SetTransform(eng::ToB2(p.position), p.angle);
            s.version = t.Version();
            s.lastPos = p.position;
            s.lastAngle = p.angle;
        }
    }

    // ---- colliders --------------------------------------------------------------------------

    static void ForgetFixtures(Collider2D* c) {
        // Drops the handles without touching Box2D, for fixtures that are freed along with their
        // body. Clearing `checked` makes the next sync do a full shape check.
        auto& s = *c->state_;
        s.fixtures.clear();
        s.fixtureShape.clear();
        s.built.clear();
        s.body = nullptr;
        s.checked = false;
    }

    void RemoveFixtures(Collider2D* c) {
        auto& s = *c->state_;
        if (s.body) {
            for (b2Fixture* f : s.fixtures)
                s.body->DestroyFixture(f);
            // Destroying a fixture makes Box2D recompute the body's mass from what is left, so the
            // authored mass has to be applied again.
            if (Rigidbody2D* rb = RigidbodyOf(s.body)) rb->state_->massDirty = true;
        }
        ForgetFixtures(c);
    }

    void DestroyOwnBody(Collider2D* c) {
        auto& s = *c->state_;
        if (!s.ownBody) return;
        if (s.body == s.ownBody) ForgetFixtures(c);  // the body takes its fixtures with it
        world.DestroyBody(s.ownBody);
        s.ownBody = nullptr;
    }

    void BuildFixtures(Collider2D* c, b2Body* target, const std::vector<Shape2D>& shapes) {
        auto& s = *c->state_;
        s.body = target;
        // These copies hold the component's values as they are, before clamping, because
        // SyncCollider compares them with the component to decide on a rebuild.
        s.trigger = c->isTrigger;
        s.friction = c->friction;
        s.bounciness = c->bounciness;
        s.layer = c->gameObject()->layer();
        for (size_t i = 0; i < shapes.size(); ++i) {
            B2ShapeBuffer buf;
            // The buffer has to last only until CreateFixture returns, since Box2D makes its own
            // copy of the shape.
            const b2Shape* shape = ToB2Shape(shapes[i], true, buf);
            if (!shape) continue;
            b2FixtureDef fd;
            fd.shape = shape;
            fd.density = c->isTrigger ? 0.0f : 1.0f;
            fd.friction = std::max(0.0f, c->friction);
            fd.restitution = std::max(0.0f, c->bounciness);
            fd.isSensor = c->isTrigger;
            fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
            s.fixtures.push_back(target->CreateFixture(&fd));
            // A shape that ToB2Shape turns down gets no fixture, so the two lists can differ in
            // length. If the second of three shapes is refused, this list reads {0, 2}.
            s.fixtureShape.push_back(static_cast<int>(i));
        }
        // Keeps the refused shapes too, so the next comparison runs against the full list and does
        // not rebuild on every sync because of them.
        s.built = shapes;
        if (Rigidbody2D* rb = RigidbodyOf(target)) rb->state_->massDirty = true;
    }

    // True when the shapes mapped into the body now are sure to pass the tolerance test against
    // the built ones, judged from the last full check without mapping them again: the local shapes
    // are unchanged and the map moved the points less than the slack left then (less an allowance
    // for float rounding in both mappings).
    static bool ShapesStillFit(const Collider2D::State& s, const std::vector<Shape2D>& local,
                               const BodyMap& map) {
        float reach = 0;
        // The radius scale must match exactly, because the estimate below covers only how far
        // points move, not how much radii grow.
        if (!s.checked || map.radiusScale != s.checkedRadiusScale ||
            !IdenticalShapes(local, s.checkedLocal, reach))
            return false;
        float dm = 0;
        for (int i = 0; i < 4; ++i)
            dm = std::max(dm, std::fabs(map.m[i] - s.checkedMap[i]));
        float dt = std::max(std::fabs(map.m[4] - s.checkedMap[4]), std::fabs(map.m[5] - s.checkedMap[5]));
        constexpr float eps = std::numeric_limits<float>::epsilon();
        // The allowance grows with world coordinates, because the translation is a small
        // difference of large numbers. With object and body both 1000 units out, `magnitude` is
        // 2000 and the allowance about 0.0019, more than the whole tolerance of 0.0001, so the
        // full check runs every time there.
        float rounding = eps * (8 * map.magnitude + 24 * reach * map.radiusScale) + 1e-7f;
        // A point moves at most by the largest matrix change times its |x| + |y|, plus the shift.
        // A matrix change of 0.00001 with a reach of 2 and a shift of 0.00003 gives 0.00005, which
        // near the origin still fits a full slack of 0.0001.
        return dm * reach + dt + rounding < s.checkedSlack;
    }

    // Same as c->GetComponentInParent<Rigidbody2D>() for a live collider. The usual case, a body
    // on the collider's own object, is confirmed from the remembered one without type tests: it
    // is still the first live Rigidbody2D on the object.
    Rigidbody2D* FindBody(Collider2D* c) {
        auto& s = *c->state_;
        GameObject* g = c->gameObject();
        // The remembered pointer counts only while no Rigidbody2D has been destroyed since it was
        // stored. After that it could point to freed memory, or to a new component at the same
        // address.
        if (s.bodyHint && s.bodyHintEpoch == bodyEpoch && g->activeInHierarchy()) {
            for (const auto& comp : g->components()) {
                if (comp.get() == s.bodyHint) {
                    if (!comp->IsDestroyed()) return s.bodyHint;
                    break;
                }
                // Another live Rigidbody2D earlier in the list would win the normal lookup, so the
                // hint no longer holds.
                if (!comp->IsDestroyed() && dynamic_cast<Rigidbody2D*>(comp.get())) break;
            }
        }
        Rigidbody2D* rb = c->GetComponentInParent<Rigidbody2D>();
        // A body found on an ancestor is not remembered, because the quick test above looks only
        // through the components of the collider's own object.
        s.bodyHint = rb && rb->gameObject() == g ? rb : nullptr;
        s.bodyHintEpoch = bodyEpoch;
        return rb;
    }

    void SyncCollider(Collider2D* c, bool refilter) {
        // Decides which body the collider belongs on, then keeps, rebuilds or removes its
        // fixtures. The Rigidbody2Ds must have been synced before, since their bodies are read
        // here.
        auto& s = *c->state_;
        Rigidbody2D* rb = nullptr;
        b2Body* target = nullptr;
        bool want = c->isActiveAndEnabled();
        if (want) {
            rb = FindBody(c);
            if (rb) {
                target = rb->state_->body;
                if (!target) want = false;  // its body is switched off
            }
        }
        if (!want) {
            RemoveFixtures(c);
            DestroyOwnBody(c);
            return;
        }
        Transform& t = c->transform();
        if (rb) {
            // The collider has gained a Rigidbody2D, so its own static body goes. This also clears
            // s.body, which forces a rebuild on the new target.
            if (s.ownBody) {
                RemoveFixtures(c);
                DestroyOwnBody(c);
            }
        } else {
            if (!s.ownBody) {
                Pose2D p = PoseOf(t);
                b2BodyDef d;
                d.type = b2_staticBody;
                d.position = eng::ToB2(p.position);
                d.angle = p.angle;
                s.ownBody = world.CreateBody(&d);
                s.ownVersion = t.Version();
            } else if (t.Version() != s.ownVersion) {
                Pose2D p = PoseOf(t);
                // Moving or turning the object only moves its static body. The shapes are kept in
                // body space, so they stay the same and the fixtures survive; a change of scale
                // shows up in the shape check.
                s.ownBody->SetTransform(eng::ToB2(p.position), p.angle);
                s.ownVersion = t.Version();
            }
            target = s.ownBody;
        }
        // Another body or a change of trigger flag, friction or bounciness is taken up by making
        // the fixtures again, whatever the shapes say.
        bool rebuild = s.body != target || s.trigger != c->isTrigger || s.friction != c->friction ||
                       s.bounciness != c->bounciness;
        std::vector<Shape2D>& local = scratchLocal;
        c->LocalShapes(local);
        BodyMap map = BodyMapOf(t, target);
        if (rebuild || !ShapesStillFit(s, local, map)) {
            Pose2D bodyPose{FromB2(target->GetPosition()), target->GetAngle(), false};
            std::vector<Shape2D>& mapped = scratchMapped;
            MapShapes(local, ShapeFrame::Body(t, bodyPose), mapped);
            // Compares with the shapes the fixtures were made from and not with those of the last
            // check, so slow drift adds up. At 0.00003 per sync, the fourth one reaches 0.00012,
            // passes the tolerance and rebuilds.
            rebuild = rebuild || !SameShapes(mapped, s.built, kShapeTolerance);
            if (rebuild) {
                RemoveFixtures(c);
                BuildFixtures(c, target, mapped);
            }
            s.checked = true;
            s.checkedLocal = local;
            std::copy(std::begin(map.m), std::end(map.m), s.checkedMap);
            s.checkedRadiusScale = map.radiusScale;
            // After a rebuild the deviation is 0 and the slack is the full 0.0001. Shapes kept
            // while 0.00007 off leave 0.00003 for the quick test to use up.
            s.checkedSlack = kShapeTolerance - ShapeDeviation(mapped, s.built);
            // New fixtures are filtered from scratch and BuildFixtures has stored the layer, so
            // nothing is left to refilter.
            if (rebuild) return;
        }
        int layer = c->gameObject()->layer();
        if (layer != s.layer || refilter) {
            s.layer = layer;
            for (b2Fixture* f : s.fixtures)
                f->Refilter();
        }
    }

    // ---- events -----------------------------------------------------------------------------

    static void FillReceivers(Collider2D* const col[2], Ref<GameObject> recv[2][2]) {
        for (int side = 0; side < 2; ++side) {
            GameObject* own = col[side]->gameObject();
            GameObject* body = BodyObject(col[side]);
            recv[side][0] = own;
            // Left null when the body is on the collider's own object, so that object is not told
            // twice.
            recv[side][1] = body != own ? body : nullptr;
        }
    }

    static Event MakeEvent(Kind kind, Collider2D* const col[2], const Ref<GameObject> recv[2][2]) {
        Event e;
        e.kind = kind;
        for (int side = 0; side < 2; ++side) {
            e.col[side] = col[side];
            // The shared pointers keep the raw `col` pointers readable until the event is
            // delivered, even if an earlier callback destroys a collider or its object.
            e.keep[side * 2] = Keep(col[side]);
            e.keep[side * 2 + 1] = Keep(col[side]->gameObject());
            e.recv[side][0] = recv[side][0];
            e.recv[side][1] = recv[side][1];
        }
        return e;
    }

    void EndPairsOf(Collider2D* c) {
        // Uses the receivers stored with the last step. Their entries stay in the list, so the
        // indices held by the remaining pairs stay right. Solid pairs go without an event, as
        // there is no kind for the end of a collision.
        std::erase_if(pairs, [&](const Pair& p) {
            if (p.col[0] != c && p.col[1] != c) return false;
            if (p.trigger) pendingEnds.push_back(MakeEvent(Kind::TriggerEnd, p.col, receivers[p.recv].of));
            return true;
        });
    }

    void AddTouch(Collider2D* a, Collider2D* b, bool trigger, b2Contact* contact) {
        Touch& t = touches.emplace_back();
        t.key = KeyOf(a, b);
        t.trigger = trigger;
        // The collider made first takes slot 0, matching the order inside the key, so a pair has
        // the same sides in every step whichever fixture Box2D names first.
        bool aFirst = a->creationOrder() < b->creationOrder();
        t.col[0] = aFirst ? a : b;
        t.col[1] = aFirst ? b : a;
        t.contact = contact;
    }

    // Box2D makes no contacts between two bodies that are not dynamic; a trigger on a kinematic
    // body (or met by one) still reports them, so test those overlaps here.
    void AddKinematicTriggerPairs() {
        for (Collider2D* c : colliders) {
            if (!c) continue;
            auto& s = *c->state_;
            // A collider with fixtures has a body, so the first test also guards the reads of
            // s.body. Disabled bodies are skipped because their fixtures have no entry in the
            // broad phase, and GetAABB needs one.
            if (s.fixtures.empty() || !s.trigger || !s.body->IsEnabled() ||
                s.body->GetType() == b2_dynamicBody)
                continue;
            b2Body* mine = s.body;
            for (b2Fixture* f : s.fixtures) {
                Candidates q;
                world.QueryAABB(&q, f->GetAABB(0));
                for (b2Fixture* g : q.found) {
                    b2Body* theirs = g->GetBody();
                    // Pairs with a dynamic body are already in Box2D's contact list, and fixtures
                    // on the same body do not count as touching.
                    if (theirs == mine || theirs->GetType() == b2_dynamicBody) continue;
                    // Two static bodies are left out, so a trigger without a moving body does not
                    // report the scenery around it. A kinematic one does.
                    if (theirs->GetType() == b2_staticBody && mine->GetType() == b2_staticBody) continue;
                    Collider2D* other = ColliderOf(g);
                    if (!other || other == c || !filter.ShouldCollide(f, g)) continue;
                    // When both colliders are such triggers, each finds the other and the pair is
                    // added twice. The duplicate has the same key and is skipped in CollectEvents.
                    if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, mine->GetTransform(),
                                      theirs->GetTransform()))
                        AddTouch(c, other, true, nullptr);
                }
            }
        }
    }

    BeginInfo InfoFor(const Touch& t) {
        // The data captured at the beginning is preferred because it holds the velocities before
        // the solver changed them. Reading the contact now gives the velocities after the step.
        if (auto it = begins.find(t.key); it != begins.end()) return it->second;
        if (t.contact) return Capture(t.contact);
        BeginInfo info;
        info.a = t.col[0];
        return info;
    }

    // Fills `touchOrder` with the touches sorted by key, the first find of each pair first (later
    // finds of a pair are skipped). Box2D keeps its contact list in the same order from step to
    // step, so when the pairs are found in the same order as last time, so is the sorted order.
    void SortTouches() {
        bool same = touches.size() == foundKeys.size();
        for (size_t i = 0; same && i < touches.size(); ++i)
            same = touches[i].key == foundKeys[i];
        // `touchOrder` from the last call still fits, because it depends on the keys alone.
        if (same) return;
        foundKeys.resize(touches.size());
        touchOrder.resize(touches.size());
        for (size_t i = 0; i < touches.size(); ++i) {
            foundKeys[i] = touches[i].key;
            touchOrder[i] = static_cast<uint32_t>(i);
        }
        std::sort(touchOrder.begin(), touchOrder.end(), [&](uint32_t x, uint32_t y) {
            const PairKey& kx = foundKeys[x];
            const PairKey& ky = foundKeys[y];
            // Equal keys fall back to the order of discovery, since std::sort does not keep it by
            // itself. This puts the first find of a pair in front, and that one decides whether
            // the pair counts as a trigger.
            return kx != ky ? kx < ky : x < y;
        });
    }

    std::vector<Event> CollectEvents() {
        touches.clear();
        for (b2Contact* ct = world.GetContactList(); ct; ct = ct->GetNext()) {
            if (!ct->IsTouching() || !ct->IsEnabled()) continue;
            b2Fixture* fa = ct->GetFixtureA();
            b2Fixture* fb = ct->GetFixtureB();
            Collider2D* a = ColliderOf(fa);
            Collider2D* b = ColliderOf(fb);
            if (!a || !b || a == b) continue;
            AddTouch(a, b, fa->IsSensor() || fb->IsSensor(), ct);
        }
        AddKinematicTriggerPairs();
        SortTouches();

        std::vector<Event> ends, begun, stays;
        // Takes over the ends of destroyed colliders first and leaves the waiting list empty for
        // callbacks that destroy more.
        ends.swap(pendingEnds);
        nextPairs.clear();
        nextReceivers.clear();
        // Walk last step's pairs and this step's touches together, both in key order.
        auto old = pairs.begin();
        // With trigger pairs {1, 2} and {1, 5} last step and {1, 3} and {1, 5} now, {1, 2} gets an
        // end, {1, 3} a begin and {1, 5} a stay. Both lists must be sorted by key for this to
        // work.
        for (size_t i = 0; i < touchOrder.size(); ++i) {
            const Touch& t = touches[touchOrder[i]];
            if (i > 0 && touches[touchOrder[i - 1]].key == t.key) continue;
            for (; old != pairs.end() && old->key < t.key; ++old)
                if (old->trigger)
                    ends.push_back(MakeEvent(Kind::TriggerEnd, old->col, receivers[old->recv].of));
            const Pair* before = old != pairs.end() && old->key == t.key ? &*old : nullptr;
            // A pair that turned from trigger to solid ends as a trigger here and begins as a
            // collision further down. In the other direction only the trigger begin is reported.
            if (before && before->trigger && !t.trigger)
                ends.push_back(MakeEvent(Kind::TriggerEnd, before->col, receivers[before->recv].of));
            if (before) ++old;
            bool continuing = before && before->trigger == t.trigger;
            Pair& p = nextPairs.emplace_back();
            p.key = t.key;
            p.col[0] = t.col[0];
            p.col[1] = t.col[1];
            p.trigger = t.trigger;
            if (t.trigger) {
                p.recv = static_cast<uint32_t>(nextReceivers.size());
                auto& recv = nextReceivers.emplace_back().of;
                // Receivers are looked up again in each step a trigger pair touches, so its end
                // goes to the objects that heard the last begin or stay, even if the collider has
                // changed bodies since.
                FillReceivers(p.col, recv);
                (continuing ? stays : begun)
                    .push_back(MakeEvent(continuing ? Kind::TriggerStay : Kind::TriggerBegin, p.col, recv));
            } else if (!continuing) {
                // A solid pair is reported only when it begins, so its receivers live in the event
                // and are not stored for later.
                Ref<GameObject> recv[2][2];
                FillReceivers(p.col, recv);
                Event e = MakeEvent(Kind::CollisionBegin, p.col, recv);
                e.info = InfoFor(t);
                begun.push_back(std::move(e));
            }
        }
        for (; old != pairs.end(); ++old)
            if (old->trigger) ends.push_back(MakeEvent(Kind::TriggerEnd, old->col, receivers[old->recv].of));
        // The two swaps belong together, since the pairs index into the receivers of the same
        // step.
        pairs.swap(nextPairs);
        receivers.swap(nextReceivers);
        nextReceivers.clear();
        begins.clear();

        if (begun.empty() && stays.empty()) return ends;
        std::vector<Event> all;
        all.reserve(ends.size() + begun.size() + stays.size());
        // Ends are delivered first, then begins, then stays, so an object hears what it left
        // before what it entered.
        for (auto* list : {&ends, &begun, &stays})
            for (auto& e : *list)
                all.push_back(std::move(e));
        return all;
    }

    static Collision2D CollisionFor(const Event& e, int side) {
        Collision2D c;
        Collider2D* self = e.col[side];
        Collider2D* other = e.col[1 - side];
        c.collider = other;
        c.otherCollider = self;
        c.gameObject = other->gameObject();
        if (b2Body* b = other->state_->body) c.rigidbody = RigidbodyOf(b);
        c.contacts = e.info.points;
        // The sides are ordered by creation, while velocities and normal follow Box2D's fixture A,
        // so the two have to be matched. If A moves at (3, 0) into a resting B with normal (1, 0),
        // A's side gets velocity (-3, 0) and normal (-1, 0), and B's side gets (3, 0) and (1, 0).
        bool selfIsA = e.info.a == self;
        Vec2 vSelf = selfIsA ? e.info.velocityA : e.info.velocityB;
        Vec2 vOther = selfIsA ? e.info.velocityB : e.info.velocityA;
        c.relativeVelocity = vOther - vSelf;
        // The manifold normal points from A to B; this side wants it pointing at itself.
        c.normal = selfIsA ? -e.info.normal : e.info.normal;
        return c;
    }

    static void Deliver(std::vector<Event>& events) {
        for (Event& e : events) {
            for (int side = 0; side < 2; ++side) {
                Collider2D* other = e.col[1 - side];
                Collision2D hit;
                // Built once per side and shared by all components that hear about it.
                if (e.kind == Kind::CollisionBegin) hit = CollisionFor(e, side);
                GameObject* first = e.recv[side][0].get();
                for (int r = 0; r < 2; ++r) {
                    GameObject* g = e.recv[side][r].get();
                    if (!g || (r == 1 && g == first)) continue;
                    g->ForEachLiveComponent([&](Component* comp) {
                        switch (e.kind) {
                            case Kind::TriggerBegin:
                                comp->OnTriggerBegin2D(other);
                                break;
                            case Kind::TriggerStay:
                                comp->OnTriggerStay2D(other);
                                break;
                            case Kind::TriggerEnd:
                                comp->OnTriggerEnd2D(other);
                                break;
                            case Kind::CollisionBegin:
                                comp->OnCollisionBegin2D(hit);
                                break;
                        }
                    });
                }
            }
        }
    }

    // ---- stepping ---------------------------------------------------------------------------

    void ApplyMoves(float dt) {
        for (Rigidbody2D* rb : bodies) {
            if (!rb) continue;
            auto& s = *rb->state_;
            if (!s.moveTarget || !s.body) continue;
            Vec2 target = *s.moveTarget;
            // A target is good for one step. It is cleared before the move, so the body does not
            // keep being drawn to it.
            s.moveTarget.reset();
            // Box2D caps how far a body travels in one step; longer moves are placed directly.
            bool sweep = (target - FromB2(s.body->GetPosition())).Length() <= 0.9f * b2_maxTranslation;
            // A kinematic body gets the velocity that brings it to the target in exactly this
            // step: 0.5 units in 0.02 seconds needs 25 units per second. Contacts then see real
            // motion. WriteBack restores the saved velocity. Other body types, long moves and a
            // zero time step are placed directly.
            if (s.body->GetType() == b2_kinematicBody && dt > 0 && sweep) {
                s.savedVelocity = FromB2(s.body->GetLinearVelocity());
                s.restoreVelocity = true;
                s.body->SetLinearVelocity(eng::ToB2((target - FromB2(s.body->GetPosition())) / dt));
            } else {
                s.body->SetTransform(eng::ToB2(target), s.body->GetAngle());
            }
        }
    }

    // The rotation whose Euler z angle is `degrees` more than that of `r` (x and y kept).
    static Quat TurnedAboutZ(Quat r, float degrees) {
        Quat n = r.Normalized();
        if (n.x != 0 || n.y != 0) {
            Vec3 e = r.ToEuler();
            e.z += degrees;
            return Quat::Euler(e);
        }
        // A turn about z alone: the same numbers as the Euler round trip above, without the
        // x and y terms that are zero.
        float z =
            std::atan2(2.0f * (n.x * n.y + n.w * n.z), 1.0f - 2.0f * (n.x * n.x + n.z * n.z)) * kRad2Deg;
        // Brings the angle into the range from 0 to 360 and snaps values next to either end to 0,
        // so 359.9997 and 0.0003 both count as 0.
        z = Repeat(z, 360.0f);
        if (z >= 359.9995f) z = 0;
        if (std::fabs(z) < 0.0005f) z = 0;
        // A quaternion holds half the angle: 90 degrees turned by 30 gives h = 60 degrees, so z is
        // sin 60 and w is cos 60.
        float h = (z + degrees) * kDeg2Rad * 0.5f;
        return {0, 0, std::sin(h), std::cos(h)};
    }

    void WriteBack() {
        for (Rigidbody2D* rb : bodies) {
            if (!rb) continue;
            auto& s = *rb->state_;
            b2Body* b = s.body;
            if (!b) continue;
            // Done before the tests below, so a disabled kinematic body also gets its own velocity
            // back instead of keeping the one made for the move.
            if (s.restoreVelocity) {
                s.restoreVelocity = false;
                b->SetLinearVelocity(eng::ToB2(s.savedVelocity));
            }
            if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
            Vec2 p = FromB2(b->GetPosition());
            float a = b->GetAngle();
            // Exact comparison on purpose: a body that did not move leaves its transform alone,
            // and the version does not change.
            if (p == s.lastPos && a == s.lastAngle) continue;
            Transform& t = rb->transform();
            const bool moved = !(p == s.lastPos), turned = a != s.lastAngle;
            Vec3 wp = t.position();
            // Box2D knows nothing of depth, so z is kept from the transform.
            Vec3 pos{p.x, p.y, wp.z};
            if (turned) {
                Quat r = t.rotation();
                // An object flipped to face the other way has its local z axis pointing backwards,
                // and the same turn in the plane then counts in the opposite direction for its
                // Euler z angle.
                bool mirrored = (r * Vec3{0, 0, 1}).z < 0;
                // Only the change since the last pose is added, which keeps the x and y rotation.
                // From 0.1 to 0.2 radians the object turns by about 5.73 degrees.
                float turn = (a - s.lastAngle) * kRad2Deg;
                Quat q = TurnedAboutZ(r, mirrored ? -turn : turn);
                if (moved)
                    t.SetPositionAndRotation(pos, q);
                else
                    t.SetRotation(q);
            } else {
                t.SetPosition(pos);
            }
            s.lastPos = p;
            s.lastAngle = a;
            // Has to be read after the writes above. Otherwise the next sync would take them for
            // an outside change and place the body again.
            s.version = t.Version();
        }
    }

    // Colliders whose exact outline overlaps `shape` (placed at `xf`), topmost first.
    static std::vector<Collider2D*> OverlapShape(b2World& world, const b2Shape& shape, const b2Transform& xf,
                                                 uint32_t mask) {
        // Works in two passes: the box query gives cheap candidates, then each outline is tested
        // exactly. Sync should have run before, because fixtures and built shapes are used as they
        // are.
        b2AABB box;
        shape.ComputeAABB(&box, xf, 0);
        Candidates q;
        world.QueryAABB(&q, box);
        std::vector<Collider2D*> out;
        for (b2Fixture* f : q.found) {
            Collider2D* c = ColliderOf(f);
            // A collider is listed once however many of its fixtures overlap, and after its first
            // hit its other fixtures skip the exact test.
            if (!c || std::find(out.begin(), out.end(), c) != out.end() || !InMask(c, mask)) continue;
            const auto& s = *c->state_;
            auto it = std::find(s.fixtures.begin(), s.fixtures.end(), f);
            if (it == s.fixtures.end()) continue;
            // Tests a shape converted from the stored outline instead of the fixture's own, which
            // BuildFixtures made with the other setting of ToB2Shape. The outline is in body
            // space, hence the body's transform in the test.
            const Shape2D& outline = s.built[s.fixtureShape[it - s.fixtures.begin()]];
            B2ShapeBuffer buf;
            const b2Shape* exact = ToB2Shape(outline, false, buf);
            if (exact && b2TestOverlap(&shape, 0, exact, 0, xf, f->GetBody()->GetTransform()))
                out.push_back(c);
        }
        std::stable_sort(out.begin(), out.end(), TopmostFirst);
        return out;
    }

    void Compact() {
        // Runs at the end of a step, after the callbacks, when no loop is going over the lists.
        if (holes == 0) return;
        std::erase(bodies, nullptr);
        std::erase(colliders, nullptr);
        holes = 0;
    }
};

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}

Physics2D::~Physics2D() {
    // Anything still registered forgets its Box2D handles before the world goes away.
    for (Rigidbody2D* rb : impl_->bodies)
        if (rb) *rb->state_ = {};
    for (Collider2D* c : impl_->colliders)
        if (c) *c->state_ = {};
}

Physics2D* Physics2D::Instance() {
    World* w = World::TryGet();
    return w ? w->GetModule<Physics2D>() : nullptr;
}

b2World& Physics2D::world() {
    return impl_->world;
}

void Physics2D::Register(Rigidbody2D* rb) {
    // The flag makes a second registration harmless. The body itself is made by the next Sync, not
    // here.
    if (rb->state_->registered) return;
    rb->state_->registered = true;
    impl_->bodies.push_back(rb);
}

void Physics2D::Register(Collider2D* c) {
    if (c->state_->registered) return;
    c->state_->registered = true;
    impl_->colliders.push_back(c);
}

void Physics2D::Sync() {
    Impl& m = *impl_;
    // Box2D locks its world while stepping and allows no bodies or fixtures to be made or
    // destroyed then. A query made at such a time works on the state of the last sync.
    if (m.world.IsLocked()) return;
    // The new version is stored right away, so one change of the matrix refilters the existing
    // fixtures once, on this pass.
    bool refilter = Layers::MatrixVersion() != m.layersVersion;
    m.layersVersion = Layers::MatrixVersion();
    for (size_t i = 0; i < m.bodies.size(); ++i)
        if (Rigidbody2D* rb = m.bodies[i]) m.SyncBody(rb);
    for (size_t i = 0; i < m.colliders.size(); ++i)
        if (Collider2D* c = m.colliders[i]) m.SyncCollider(c, refilter);
    // Separate from the loops above because building or removing fixtures marks the mass dirty. A
    // body whose colliders all changed is computed once.
    for (Rigidbody2D* rb : m.bodies)
        if (rb && rb->state_->massDirty) m.ApplyMass(rb);
}

void Physics2D::PhysicsStep(float dt) {
    Impl& m = *impl_;
    Sync();
    m.begins.clear();
    m.ApplyMoves(dt);
    // Eight velocity iterations and three position iterations per step.
    m.world.Step(dt, 8, 3);
    // Comes before the events, so callbacks read transforms that match the step that caused them.
    m.WriteBack();
    std::vector<Impl::Event> events = m.CollectEvents();
    Impl::Deliver(events);
    m.Compact();
}

void Physics2D::OnComponentDestroyed(Component* comp) {
    Impl& m = *impl_;
    if (auto* rb = dynamic_cast<Rigidbody2D*>(comp)) {
        // Raised even for a body that was never registered, so no collider trusts a remembered
        // pointer once its memory can be reused.
        ++m.bodyEpoch;
        if (!rb->state_->registered) return;
        m.DestroyBody(rb);
        if (auto it = std::find(m.bodies.begin(), m.bodies.end(), rb); it != m.bodies.end()) {
            *it = nullptr;
            ++m.holes;
        }
        *rb->state_ = {};
    } else if (auto* c = dynamic_cast<Collider2D*>(comp)) {
        if (!c->state_->registered) return;
        // Comes first, while the collider's object can still be read for the events. The steps
        // after it take away the fixtures and then the body they may sit on.
        m.EndPairsOf(c);
        m.RemoveFixtures(c);
        m.DestroyOwnBody(c);
        if (auto it = std::find(m.colliders.begin(), m.colliders.end(), c); it != m.colliders.end()) {
            *it = nullptr;
            ++m.holes;
        }
        *c->state_ = {};
    }
}

// ---- static API -------------------------------------------------------------------------------

namespace {

Physics2D& Module2D() {
    Physics2D* p = World::Get().GetModule<Physics2D>();
    // The static functions cannot do anything without the module, so this ends the program,
    // whereas Instance returns null.
    if (!p) {
        Log::Error("Physics2D: the world has no 2D physics module");
        std::abort();
    }
    return *p;
}

}  // namespace

Vec2 Physics2D::gravity() {
    return FromB2(Module2D().world().GetGravity());
}

void Physics2D::SetGravity(Vec2 g) {
    Module2D().world().SetGravity(eng::ToB2(g));
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                                  uint32_t layerMask) {
    Physics2D& m = Module2D();
    m.Sync();
    b2PolygonShape box;
    // SetAsBox takes half sizes. The sign is dropped and a minimum is kept so that a flat box is
    // still a valid polygon: size (-2, 0) becomes half sizes 1 and 0.00001.
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, 1e-5f), std::max(std::fabs(size.y) * 0.5f, 1e-5f));
    // Box2D gives polygons a thin skin by default, which would make the box reach slightly past
    // its size.
    box.m_radius = 0;
    b2Transform xf(eng::ToB2(center), b2Rot(angleDeg * kDeg2Rad));
    return Impl::OverlapShape(m.world(), box, xf, layerMask);
}

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDeg, uint32_t layerMask) {
    auto all = OverlapBoxAll(center, size, angleDeg, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, uint32_t layerMask) {
    Physics2D& m = Module2D();
    m.Sync();
    b2CircleShape dot;
    // A circle without a radius is a point, and the transform puts it in place.
    dot.m_radius = 0;
    b2Transform xf(eng::ToB2(point), b2Rot(0));
    return Impl::OverlapShape(m.world(), dot, xf, layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, uint32_t layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    RaycastHit2D hit;
    Vec2 dir = direction.Normalized();
    // A zero direction gives no ray. Writing the distance test this way also turns away NaN, and
    // both cases return the empty hit before the module is needed.
    if (dir.SqrLength() == 0 || !(distance > 0)) return hit;
    Physics2D& m = Module2D();
    m.Sync();
    float length = std::min(distance, kMaxRayLength);
    struct Closest final : b2RayCastCallback {
        uint32_t mask;
        RaycastHit2D* hit;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            Collider2D* c = ColliderOf(f);
            // Returning -1 tells Box2D to ignore this fixture and carry on with the ray at its
            // present length.
            if (!c || !InMask(c, mask)) return -1;
            hit->collider = c;
            hit->point = FromB2(p);
            hit->normal = FromB2(n);
            hit->fraction = fraction;
            // Returning the fraction cuts the ray at this hit, so anything reported later is
            // nearer and overwrites it. The last one written is the closest.
            return fraction;
        }
    } cb;
    cb.mask = layerMask;
    cb.hit = &hit;
    m.world().RayCast(&cb, eng::ToB2(origin), eng::ToB2(origin + dir * length));
    hit.distance = hit.fraction * length;
    // Box2D's fraction refers to the ray after the cut. Asked for 200000, the ray is 100000 long,
    // so a hit halfway is at 50000 and becomes 0.25 of the distance asked for. An infinite
    // distance keeps the fraction of the cut ray.
    if (std::isfinite(distance)) hit.fraction = hit.distance / distance;
    return hit;
}

}  // namespace eng
