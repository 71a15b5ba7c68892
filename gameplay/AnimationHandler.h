// Sits on the animated model of a character, a police officer or a bonus chest and relays the
// model's animation events to the component on the model's parent. The model carries the same
// tag as its parent, and the relay picks the target by that tag.
//
// Characters are called directly. Police officers and chests receive the events as named
// messages on the parent object: "OnAttackDone", "OnAttackCompleted" and "OnDeathComplete" for an
// officer, "OnOpenChestCompleted" and "OnOpenChestDone" for a chest (whatever the tag). A parent
// without a handler for the message is left alone.
#pragma once

#include "engine/core/Component.h"

class Character;

class AnimationHandler : public eng::Component {
    ENG_COMPONENT(AnimationHandler)

    void OnAttackDone();
    void OnAttackCompleted();
    void OnDeathCompleted();
    void OnOpenChestCompleted();
    void OnOpenChestDone();

private:
    bool IsCharacterModel() const;
    Character* ParentCharacter() const;
    void SendToParent(const char* message) const;
};
