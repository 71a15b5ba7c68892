// The face of a character, an officer, a dog or the captive girl. The face object holds one
// child object per expression, each a set of vector parts; exactly one set shows at a time:
//
//   "Idle"   eyes open, the everyday look (officers: stern)
//   "Blink"  eyes shut for a moment, every `blinkInterval` seconds or so, only from Idle
//   "Fear"   wide eyes and an open mouth
//   "Joy"    happy closed eyes and a big smile
//   "Dizzy"  spiral or X eyes; a child "Stars" of this set has its own children circle the head
//   "Angry"  officers chasing or striking, dogs snarling
//
// A missing set shows Idle instead. The expression follows, every frame, the state that the
// owner (the Character, Police or TargetGirl among the face's parents) already keeps; the face
// never changes that state:
//
//   Character  dead: Dizzy; celebrating a win (or playing a victory clip): Joy; tied, falling
//              (dropping faster than `fallSpeed`, or the falling and scare clips), in combat,
//              targeted by an officer or with a living officer close by at about its height:
//              Fear; otherwise Idle with blinks.
//   Police     dead (its death clip is playing): Dizzy; chasing or attacking: Angry; otherwise
//              Idle with blinks. A hand officer that has done its one strike outside combat
//              stands inert but is not dead, so it keeps its stern look.
//   TargetGirl dead: Dizzy; freed: Joy; captive: Fear.
//   none       (a model copied into a UI preview) Idle with blinks, unless the screen that shows
//              it holds an expression (the end screens: joy on a win, fear on a loss).
//
// Blinks run in scaled time; each face starts at its own point of the blink cycle and blinks at
// a slightly different rate, so a crowd does not blink in step.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class Character;
class Police;
class TargetGirl;

ENG_ENUM(FaceExpression, Idle, Blink, Fear, Joy, Dizzy, Angry)

class CharacterFace : public eng::Component {
    ENG_COMPONENT(CharacterFace)

    // Mean seconds between two blinks, and how long the eyes stay shut.
    float blinkInterval = 3.2f;
    float blinkLength = 0.14f;
    // An officer at most this far away along x, and less than `fearHeight` apart vertically,
    // frightens a character.
    float fearRange = 2.5f;
    float fearHeight = 1.0f;
    // Downward speed (world units per second) from which a character is falling, whatever its
    // ground sensor says.
    float fallSpeed = 1.5f;
    // The dizzy stars: degrees per second of their circling and the radii of their orbit in the
    // face's local units.
    float starSpin = 220;
    eng::Vec2 starOrbit{0.24f, 0.07f};

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // Chooses the expression for the owner's current state and shows it; `dt` advances the blink
    // clock and the stars. Runs every frame; tests call it directly.
    void Refresh(float dt);
    // The expression shown since the last refresh.
    FaceExpression current() const { return *_current; }
    // The expression the owner's state asks for now (Blink included).
    FaceExpression Decide() const;

    static const char* SetName(FaceExpression e);

    // Holds an expression whatever the owner's state (a held Idle still blinks); for the models
    // that screens show. Every face under `root` is held.
    void Hold(FaceExpression e) {
        *_held = e;
        *_holding = true;
    }
    static void HoldAll(eng::GameObject& root, FaceExpression e);

private:
    FaceExpression DecideForCharacter(const Character& c) const;
    FaceExpression DecideForPolice(const Police& p) const;
    FaceExpression IdleOrBlink() const;
    bool OfficerClose(const Character& c) const;
    void FindOwner();
    void Show(FaceExpression e);
    void SpinStars(float dt);

    eng::Runtime<FaceExpression> _current{FaceExpression::Idle};
    eng::Runtime<FaceExpression> _held{FaceExpression::Idle};
    eng::Runtime<bool> _holding;
    eng::Runtime<bool> _shown;  // a set has been chosen at least once
    eng::Runtime<float> _clock;
    eng::Runtime<float> _phase;
    eng::Runtime<float> _interval;
    eng::Runtime<float> _starAngle;
    eng::Runtime<eng::Ref<Character>> _character;
    eng::Runtime<eng::Ref<Police>> _police;
    eng::Runtime<eng::Ref<TargetGirl>> _girl;
};
