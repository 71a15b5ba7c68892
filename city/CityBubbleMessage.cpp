/*
 * Turns a disable into destruction, unless the object is already destroyed.
 */
#include "city/CityBubbleMessage.h"

#include "engine/core/GameObject.h"

void CityBubbleMessage::OnDisable() {
    if (gameObject() && !gameObject()->IsDestroyed()) eng::Destroy(gameObject());
}
