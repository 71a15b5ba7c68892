/*
 * Logs a fixed line on each press, changing no state.
 */
#include "gameplay/PinTouchingHandler.h"

#include "engine/core/Log.h"

void PinTouchingHandler::OnPointerPress() {
    eng::Log::Info("Touched on pin");
}
