/*
 * Passes the city's nested data to a field visitor by name: the config gives its zones, a zone its
 * buildings, a building its prices and icons.
 */
#include "core/CityConfig.h"

void Building::Reflect(eng::FieldVisitor& v) {
    v("buidingName", buidingName);
    v("listPrice", listPrice);
    v("listIcon", listIcon);
}

void CityZone::Reflect(eng::FieldVisitor& v) {
    v("minLevelToUnlock", minLevelToUnlock);
    v("zoneName", zoneName);
    v("listBuilding", listBuilding);
}

void CityConfig::Reflect(eng::FieldVisitor& v) {
    v("listZone", listZone);
}
