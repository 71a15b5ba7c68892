// A steering zone placed in a level: a character (tag "Player" or "PlayerMate") entering its
// trigger during play takes the zone's direction. With the defaults (NONE, walking allowed) it
// only switches walking on, towards +x, without turning the model.
#pragma once

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider2D.h"

class Ground : public eng::Component {
    ENG_COMPONENT(Ground)

    MovingDirection forceMovingDirection = MovingDirection::NONE;
    bool allowMovingAfterChangingDirection = true;

    void Reflect(eng::FieldVisitor& v) override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
