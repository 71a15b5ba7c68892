// Base of the 2D colliders. A collider takes part in physics while it is live (object active,
// component enabled); it sits on the Rigidbody2D of its own object or of the nearest ancestor,
// or on a static body of its own when there is none. Shapes follow the world scale of the
// object; size changes take effect on the next physics step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Shape2D.h"

class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class Physics2D;

class Collider2D : public Component {
    ENG_COMPONENT_BASE(Collider2D)

    bool isTrigger = false;
    Vec2 offset;  // shape centre in the object's local space
    float friction = 0.4f;
    float bounciness = 0;  // 0: no bounce, 1: keeps all its speed

    void Reflect(FieldVisitor& v) override;

    // The body this collider moves with: a Rigidbody2D on its object or the nearest ancestor.
    Rigidbody2D* attachedRigidbody() const;
    // Centre of the shape in world space.
    Vec2 WorldCenter() const;
    // World box around the shape (x, y: minimum corner).
    Rect Bounds() const;
    // True when the world point lies inside the shape (edges never contain a point).
    bool OverlapPoint(Vec2 world) const;
    // Shapes in the object's local space (offset applied, scale not).
    virtual void LocalShapes(std::vector<Shape2D>& out) const = 0;
    // Shapes in world space.
    void WorldShapes(std::vector<Shape2D>& out) const;
    // Increases with every collider made; later ones win ties in point queries.
    uint64_t creationOrder() const { return stamp_.value; }

    void OnCreate() override;

protected:
    virtual Vec2 LocalCenter() const;

private:
    friend class Physics2D;
    struct Stamp {
        uint64_t value;
        Stamp();
        Stamp(const Stamp&);
        Stamp& operator=(const Stamp&) { return *this; }
    };
    struct State {
        b2Body* ownBody = nullptr;  // static body when no Rigidbody2D carries the collider
        b2Body* body = nullptr;     // the body its fixtures sit on
        std::vector<b2Fixture*> fixtures;
        std::vector<int> fixtureShape;  // index into `built` per fixture
        std::vector<Shape2D> built;     // shapes in body space when the fixtures were made
        bool trigger = false;
        float friction = 0, bounciness = 0;
        int layer = 0;
        uint64_t ownVersion = 0;
        bool registered = false;
        // Last full shape check: the local shapes and the local-to-body map it used, and how far
        // the shapes could still move before they would count as changed. While neither the
        // shapes nor the map moved further than that, the check is skipped.
        // The Rigidbody2D last found on the collider's own object, while no Rigidbody2D has been
        // destroyed since (`bodyHintEpoch`).
        Rigidbody2D* bodyHint = nullptr;
        uint64_t bodyHintEpoch = 0;
        bool checked = false;
        std::vector<Shape2D> checkedLocal;
        float checkedMap[6] = {};  // 2x2 matrix (column major), then the translation
        float checkedRadiusScale = 0;
        float checkedSlack = 0;
    };
    Stamp stamp_;
    Runtime<State> state_;
};

}  // namespace eng
