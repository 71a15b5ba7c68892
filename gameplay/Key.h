// A chest-room key lying in a level. A character that runs or falls into it (see
// PickupContact.h) adds one key to the player's progress and marks the level number as having
// given its key: from then on the key is absent from that level number for good, also on replays
// and when the level comes round again in the loop. Both are stored at once, so a key taken in a
// level that is then lost still counts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Key : public eng::Component {
    ENG_COMPONENT(Key)

    // Decoration floating around the key; hidden on the key's first frame.
    eng::Ref<eng::GameObject> floatingObject;

    void Reflect(eng::FieldVisitor& v) override;
    // A level with a key makes the HUD show the key panel from now on.
    void OnCreate() override;
    // Removes a key already taken in this level number, and hides the decoration.
    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // Takes the key: progress, HUD, vibration, effect, then the key goes away.
    void Collect();
};
