/*
 * Switches the outfit's rope on when the OnBeingTied message arrives; nothing here hides it again.
 */
#include "gameplay/CharacterOutfit.h"

#include "engine/core/Messages.h"

ENG_MESSAGE(CharacterOutfit, OnBeingTied);

void CharacterOutfit::Reflect(eng::FieldVisitor& v) {
    v("rope", rope);
}

void CharacterOutfit::OnBeingTied() {
    if (rope) rope->SetActive(true);
}
