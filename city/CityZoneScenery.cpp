/*
 * Scenery without a matching zone object is switched off, and SetActive is called only when the
 * state really changes.
 */
#include "city/CityZoneScenery.h"

void CityZoneScenery::Follow() {
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        const eng::GameObject* zone = i < zones.size() ? zones[i].get() : nullptr;
        const bool shown = zone && zone->activeSelf();
        eng::GameObject* scenery = gameObject()->child(i);
        if (scenery->activeSelf() != shown) scenery->SetActive(shown);
    }
}
