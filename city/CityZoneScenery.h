// The scenery of the city's zones (backdrop, ground, inhabitants) kept apart from the zone
// objects, whose children are their buildings only: scenery child i is shown exactly while zone
// object i is, checked after every frame's updates, so inhabitants appear (and restart their
// walks) when their zone is shown and go, bubbles and all, when it is switched off.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CityZoneScenery : public eng::Component {
    ENG_COMPONENT(CityZoneScenery)

    std::vector<eng::Ref<eng::GameObject>> zones;

    void Reflect(eng::FieldVisitor& v) override { v("zones", zones); }
    void OnLateUpdate() override { Follow(); }
    void Follow();
};
