// A bomb lying or falling in a level. The first characters, officers or captive girl it touches
// are thrown back and killed, and a thorn or bear trap it lands on is blown away. The bomb goes
// off on its first handled contact and disappears 0.1 s later; contacts that begin within that
// time are handled too, so one bomb can take several victims. Bombs act in every game state.
//
// Victims are recognised by tag ("Player", "PlayerMate", "Police", "Girl") and traps by the name
// prefixes "Thorn" and "Bear". Dead victims are passed over and leave the bomb armed.
#pragma once

#include "engine/core/Component.h"

namespace eng {
class GameObject;
}

class Bomb : public eng::Component {
    ENG_COMPONENT(Bomb)

    bool isExploded = false;

    // Knock-back given to a victim: impulse (±k, ±k) after its box collider is widened.
    static constexpr float kKnockBack = 8.0f;
    static constexpr float kWidenVictim = 2.2f;
    static constexpr float kWidenGirl = 2.0f;
    // Seconds between the first handled contact and the bomb's disappearance.
    static constexpr float kVanishDelay = 0.1f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

private:
    // Sound and smoke of one explosion, at the bomb, under the bomb's parent.
    void Explode();
    // 1 when the bomb lies to the right of `victim` (greater x), else 0.
    int SideOf(const eng::GameObject* victim) const;
};
