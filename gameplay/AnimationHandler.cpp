/*
 * Passes animation events from a model to the object directly above it, picking the route by the
 * model's own tag. Attack and death events go through a direct Character call or a named message
 * to the parent, and with any other tag they are dropped. The two chest events skip the tag test.
 * A missing parent or Character ends the relay without an error.
 */
#include "gameplay/AnimationHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "gameplay/Character.h"

ENG_MESSAGE(AnimationHandler, OnAttackDone);
ENG_MESSAGE(AnimationHandler, OnAttackCompleted);
ENG_MESSAGE(AnimationHandler, OnDeathCompleted);
ENG_MESSAGE(AnimationHandler, OnOpenChestCompleted);
ENG_MESSAGE(AnimationHandler, OnOpenChestDone);

bool AnimationHandler::IsCharacterModel() const {
    return CompareTag("Player") || CompareTag("PlayerMate");
}

Character* AnimationHandler::ParentCharacter() const {
    // Looks exactly one level up, so a grouping object placed between model and character would
    // cut the relay.
    eng::GameObject* parent = gameObject()->parent();
    return parent ? parent->GetComponent<Character>() : nullptr;
}

void AnimationHandler::SendToParent(const char* message) const {
    if (eng::GameObject* parent = gameObject()->parent()) eng::Messages::Send(parent, message);
}

void AnimationHandler::OnAttackDone() {
    if (IsCharacterModel()) {
        if (Character* c = ParentCharacter()) c->OnAttackDone();
    } else if (CompareTag("Police")) {
        SendToParent("OnAttackDone");
    }
}

void AnimationHandler::OnAttackCompleted() {
    eng::Log::Info("OnAttackCompleted");
    if (CompareTag("Police")) {
        SendToParent("OnAttackCompleted");
    } else if (IsCharacterModel()) {
        if (Character* c = ParentCharacter()) c->OnAttackCompleted();
    }
}

void AnimationHandler::OnDeathCompleted() {
    eng::Log::Info("OnDeathCompleted");
    if (CompareTag("Police")) {
        // Differs from this handler's own name: the message has no final "d".
        SendToParent("OnDeathComplete");
    } else if (IsCharacterModel()) {
        if (Character* c = ParentCharacter()) c->OnDeathComplete();
    }
}

void AnimationHandler::OnOpenChestCompleted() {
    SendToParent("OnOpenChestCompleted");
}

void AnimationHandler::OnOpenChestDone() {
    SendToParent("OnOpenChestDone");
}
