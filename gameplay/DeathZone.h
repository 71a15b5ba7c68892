// A kill zone placed in a level: a living character (tag "Player" or "PlayerMate") entering its
// trigger dies, falling away from the zone (death animation 1 when the zone lies to its right).
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider2D.h"

class DeathZone : public eng::Component {
    ENG_COMPONENT(DeathZone)

    // Kept for content.
    eng::Ref<eng::Collider2D> _collider2D;

    void Reflect(eng::FieldVisitor& v) override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
