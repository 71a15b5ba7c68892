// The 3D model shown at the top of the reward screens (skin shop, lucky spin, chest room,
// free-skin offer) and in the end-game scenes: a copy of the animated model of an outfit or car
// template, placed in a holder under a PopupModelView and moved to the "UI" layers so only the
// screen draws it.
//
//   1. every child of the holder (but a child named "Shadow", when kept) is hidden at once and
//      destroyed 0.5 + 0.25 × k seconds later (k its position)
//   2. the template "MainCharacter_{id}" / "TargetCar_{id}" is loaded; when it is missing the
//      error "MainCharacter_{id} not found!" ("TargetCar_{id} not found!") is logged and the
//      holder stays empty
//   3. outfits may leave the bat out
//   4. the template's first descendant with an animator (the visible model) is copied into the
//      holder, at its origin, with the scale asked for (or the template's own)
//   5. every object of the copy goes on the "UI" object layer and its renderers on the "UI"
//      sorting layer, and the copy is activated
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"

namespace modelpreview {

enum class Kind { Outfit, Car };

struct Options {
    // Uniform local scale of the copy; none keeps the model's own.
    std::optional<float> scale;
    // Outfits: the copy comes without the character's baseball bat.
    bool hideBat = false;
    // A child of the holder named "Shadow" stays (it is not one of the models).
    bool keepShadow = false;
    // The holder is activated before anything else (its screen may have hidden it).
    bool activateHolderFirst = false;
};

// Seconds after which the replaced children are destroyed: kDestroyDelay + kDestroyStep × k.
inline constexpr float kDestroyDelay = 0.5f;
inline constexpr float kDestroyStep = 0.25f;
inline constexpr const char* kShadowName = "Shadow";

// "MainCharacter_{id}" or "TargetCar_{id}".
std::string TemplateName(Kind kind, int id);

// Replaces the holder's model with the model of outfit or car `id`; returns the copy, or null
// when the holder is missing or the template is not there (logged).
eng::GameObject* Replace(eng::GameObject* holder, Kind kind, int id, const Options& options);

// Step 1 alone: hides the holder's children and destroys them a little later.
void ClearHolder(eng::GameObject* holder, bool keepShadow);

// Steps 4 and 5 for any template: copies its animated model (the first descendant with an
// animator, else its first child) under `holder` at the origin and puts it on the UI layers.
// `leaveOut`, an object of the template, is left out of the copy. Null when nothing was copied.
eng::GameObject* CopyModel(eng::GameObject* holder, eng::GameObject& source, eng::GameObject* leaveOut);

}  // namespace modelpreview
