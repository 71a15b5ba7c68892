#include "gameplay/Police.h"

#include "core/Level.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody2D.h"

void Police::Reflect(eng::FieldVisitor& v) {
    v("state", state);
}

Level* Police::OwnerLevel() const {
    return GetComponentInParent<Level>(true);
}

void Police::OnStart() {
    if (Level* level = OwnerLevel())
        level->policesInThisLevel.emplace_back(this);
    else
        eng::Log::Error("Police " + name() + " is not inside a level");
}

void Police::StopMoving() {
    if (auto* rigid = GetComponent<eng::Rigidbody2D>(); rigid && rigid->hasBody())
        rigid->SetVelocity({0, rigid->velocity().y});
    eng::Log::Info("Police " + name() + " stops");
}

void Police::OnDeath(bool isInCombatTarget) {
    if (!IsLiving()) return;
    state = LivingObjectState::DEATH;
    eng::Log::Info("Police " + name() + " died");
    if (Level* level = OwnerLevel()) level->OnOnePoliceDeath(isInCombatTarget);
}
