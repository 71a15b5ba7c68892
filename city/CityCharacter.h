// An inhabitant of the city: takes its pose (stand, lie, float, walk, sit) through its state
// machine when it appears, pops in, and greets when tapped: a wave, a hello and a speech bubble
// shown for the length of the greeting.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

ENG_ENUM(NpcType, Idle, Lie_Castle_1, Float, Walk, Sit, Lie_Castle_2)

class CityCharacter : public eng::Component {
    ENG_COMPONENT(CityCharacter)

    static constexpr const char* kGreetingState = "Say_hello_to_player_when_tap_charater";
    static constexpr const char* kHelloTrigger = "city_hello";
    static constexpr float kPopInDuration = 0.5f;
    static constexpr float kBubbleDuration = 0.3f;
    static constexpr float kBubbleHalfWidth = 0.9f;  // half the speech cloud, with a margin

    eng::Ref<eng::Animator> _animator;
    // The pose trigger of each NpcType, by value.
    const std::array<std::string, 6> _triggers{"idle",      "city_lie_castle_1", "city_float_water",
                                               "city_walk", "city_sit",          "city_lie_castle_2"};
    NpcType type = NpcType::Idle;  // authored as "npcType"

    CityCharacter() = default;
    CityCharacter(const CityCharacter& o) : eng::Component(o), type(o.type) {}

    void Reflect(eng::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void DoWaveHand();
    void UpdateAnim();

    // The current state of the state machine ("none" without one).
    std::string StateName() const;
    // Inhabitants shown now, in the order they appeared.
    static const std::vector<CityCharacter*>& Live();

protected:
    eng::Routine HideBubbleAfterGreeting(eng::Ref<eng::GameObject> bubble);
    eng::Routine PoseAgainNextFrame();

private:
    static std::vector<CityCharacter*>& LiveList();
};
