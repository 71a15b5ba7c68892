// A walking inhabitant: follows the loop of waypoints below `way` at `speed`, facing where it
// goes, and with `needBreak` pauses 5 s in "idle" on every sixth waypoint reached. The walker
// and `way` must share one parent space: arrival is tested in world space, movement is local.
#pragma once

#include <vector>

#include "city/CityCharacter.h"

class CityCharaterWalk : public CityCharacter {
    ENG_COMPONENT(CityCharaterWalk)

    static constexpr int NUMBER_POINT_TO_BREAK = 6;
    static constexpr float kBreakSeconds = 5.0f;
    static constexpr float kArrivedSqrDistance = 1e-10f;

    eng::Ref<eng::GameObject> way;
    std::vector<eng::Ref<eng::GameObject>> _points;
    int _nextPoint = 0;
    float speed = 1;
    bool needBreak = false;
    int _nBreakPoint = 0;

    void Reflect(eng::FieldVisitor& v) override;
    void OnEnable() override;
    void OnUpdate() override;

    // Degrees about y that face a step of (dx, dz) in local space.
    static float FacingAngle(float dx, float dz);
};
