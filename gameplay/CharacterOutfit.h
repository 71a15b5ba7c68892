// Sits on an outfit model and shows the model's rope when its tying animation asks for it
// (animation event "OnBeingTied").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CharacterOutfit : public eng::Component {
    ENG_COMPONENT(CharacterOutfit)

    eng::Ref<eng::GameObject> rope;

    void Reflect(eng::FieldVisitor& v) override;
    void OnBeingTied();
};
