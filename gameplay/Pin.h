// The common part of every pin: a bar between an authored start marker and end marker that holds
// back characters, money and bombs until the player pulls it. The concrete kinds (PinNormal,
// PinMoving, PinDynamic) decide how a touch moves it.
//
// A pin is also floor and wall for the physics scene: on its first frame it takes the tag
// "Ground", and characters that touch it read `forceStopMovingCharacter` and
// `forceMovingDirection`. Characters recognise a pin by its object's name, which contains "Pin".
//
// The marker positions are cached on the first frame; pulls and drags aim at the cached
// positions, while a pull's duration uses the markers' positions at the moment of the pull.
#pragma once

#include <vector>

#include "core/GameTypes.h"
#include "core/SoundType.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"
#include "gameplay/Railway.h"

class Pin : public eng::Component {
    ENG_COMPONENT_BASE(Pin)

    // Authored label; the behaviour follows from the concrete class.
    PinType type = PinType::ONE_TOUCH_ONLY;
    PinState state = PinState::START_POS;
    // A pull over a marker distance d lasts d × 0.5 / speed seconds.
    float speed = 2;
    // Visual length of the pin, used by ReDrawPin.
    float pinLength = 1;
    eng::Ref<eng::GameObject> startPosition;
    eng::Ref<eng::GameObject> endPosition;
    // The first accepted pull of a normal or moving pin starts the main character walking.
    bool isKeyPin = false;
    // Read by a character that touches the pin: it stops.
    bool forceStopMovingCharacter = false;
    // Read by a character that touches the pin: LEFT or RIGHT makes it walk that way.
    MovingDirection forceMovingDirection = MovingDirection::NONE;
    // The visible shaft and the tail piece beyond its far end (both optional).
    eng::Ref<eng::GameObject> pinBody;
    eng::Ref<eng::GameObject> pinTail;
    // Set on the first frame.
    eng::Ref<eng::Collider2D> _collider2D;
    eng::Vec3 _startWorldPosition{};
    eng::Vec3 _endWorldPosition{};
    // The rail drawn under the pin (optional).
    eng::Ref<Railway> railway;

    // Shaft local scale y and rail body local scale z per unit of length; they fit the pin art.
    static constexpr float kBodyScalePerLength = 1.3356f;
    static constexpr float kRailScalePerLength = 1.65f;
    // Extra seconds after a pull's slide before its state settles.
    static constexpr float kSettleDelay = 0.5f;
    // A pulled one-way pin rests this long at its end marker, then slides on out of sight (into
    // the wall or the frame, whose covers draw over it) for kLeaveDuration and is switched off.
    // Both together stay below kSettleDelay, so it is gone before its state settles.
    static constexpr float kLeaveHold = 0.08f;
    static constexpr float kLeaveDuration = 0.3f;
    // The touch answer: a wobble of the pin's art across the shaft, decaying.
    static constexpr float kWobbleDuration = 0.24f;
    static constexpr float kWobbleAmplitude = 0.07f;
    // The spark at the handle, spawned through the FxManager.
    static constexpr const char* kSparkTemplate = "Fx_PinSpark";

    void Reflect(eng::FieldVisitor& v) override;
    // Lays out the shaft, tail and rail.
    void OnCreate() override;
    // Caches the collider and the markers, detaches the rail and takes the tag "Ground".
    void OnStart() override;

    // Lays out the shaft and the tail from `pinLength`, and the rail from the markers.
    void ReDrawPin();

    // Press on the pin's collider: the key-pin step.
    void OnPointerPress() override;
    void OnPointerDrag() override {}
    void OnPointerRelease() override {}

protected:
    // During play, a key pin's first use starts the level's main character walking the way it
    // faces; the flag is cleared.
    void KeyPinStep();
    // The swipe has left the pull permission open.
    static bool PullAllowed();
    static void SetPullAllowed(bool allowed);
    static void PlaySound(SoundType sound);
    // Seconds of a pull at `pullSpeed` over the markers' current distance.
    float PullDuration(float pullSpeed) const;
    // Re-opens the pull permission when a pull taken by the press handler completes, whether or
    // not the finger is still down (a pull taken by a sweep leaves it closed).
    static void ReArmAfterPress();
    // The answer to every accepted touch: a spark at the handle and a short wobble of the pin's
    // art (its children with renderers; the collider and the pin's own position stay put, so
    // physics and the pull's path are untouched).
    void TouchAnswer();
    // Once the slide of `slideDuration` seconds has ended: rest, then slide on along the pull's
    // direction by the pin's whole length while fading, its colliders off (it clears nothing
    // more and shoves nothing), then switch the pin's object off.
    void LeaveAfterPull(float slideDuration);
    // On the first pull, with the pin still at rest: from now on its art is cut off where it
    // slides into the block in its way or past the level's frame (see PinClip.h).
    void ClipToLevel();
    // Unit direction of a pull to the end marker in the x-y plane.
    eng::Vec3 PullDirection() const;

private:
    void LayOutRailway();
    // The art children the wobble moves, with their resting local positions.
    struct WobblePart {
        eng::Ref<eng::GameObject> part;
        eng::Vec3 rest;
    };
    void StopWobble();
    eng::Runtime<std::vector<WobblePart>> _wobbleParts;
    eng::Runtime<eng::TweenPtr> _wobble;
    eng::Runtime<eng::TweenPtr> _leave;
    eng::Runtime<bool> _clipped;
};
