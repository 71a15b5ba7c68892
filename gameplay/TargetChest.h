// The bonus chest of a bonus level. A character (tag "Player" or "PlayerMate") reaching it
// during play wins the level at once (WinType Bonus) and the chest's opening clip starts. The
// clip's events burst the lid (OnOpenChestDone: the debris pieces start falling, an effect
// plays and, 0.1 s later, an explosion pushes the pieces from `breakingPoint`) and end the
// opening (OnOpenChestCompleted: the label "+moneyAmount" rises above the chest and the amount
// is added to the level's bonus money, once).
//
// The chest's animator sits on the chest object itself, so the clip events reach this
// component directly.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextRenderer.h"

class TargetChest : public eng::Component {
    ENG_COMPONENT(TargetChest)

    int moneyAmount = 10;
    // World-space label showing the amount once the chest is open; hidden until then.
    eng::Ref<eng::TextRenderer> valueText;
    float power = 1;
    // Centre of the explosion; the chest itself when not authored.
    eng::Ref<eng::GameObject> breakingPoint;
    float radius = 1.5f;
    float upwards = 1;
    // The first animator of the chest or its children, cached on the first frame.
    eng::Ref<eng::Animator> _animator;
    // The debris pieces among the children: their 3D bodies and colliders, found on the first
    // frame.
    std::vector<eng::Ref<eng::Rigidbody>> _rigids;
    std::vector<eng::Ref<eng::Collider>> _colliders;

    static constexpr float kCompletedSoundDelay = 0.5f;
    static constexpr float kExplosionDelay = 0.1f;
    static constexpr float kLabelRise = 0.25f;
    static constexpr float kLabelRiseTime = 0.25f;
    // Objects whose name contains this take no explosion push (static scenery of the 3D world).
    static constexpr const char* kStaticPhysicsName = "3dPhysics";

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // Clip events of the opening.
    void OnOpenChestDone();
    void OnOpenChestCompleted();

    bool isOpened() const { return *_opened; }

private:
    void Open();
    void Explode();

    eng::Runtime<bool> _opened;
    eng::Runtime<bool> _paid;
};
