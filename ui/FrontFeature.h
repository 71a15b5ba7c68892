// Marks a part of a model that only exists on its front surface (eyes, mouth, a chest emblem):
// a turned model hides it once the part faces away from the viewer (turned past 90°), so the
// back of the head or body shows instead. PopupModelView reads the mark; the world pass of a
// level ignores it.
#pragma once

#include "engine/core/Component.h"

class FrontFeature : public eng::Component {
    ENG_COMPONENT(FrontFeature)
};
