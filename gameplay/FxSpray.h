// A spray of pieces (coins, confetti): every child of the object flies off upwards (the object's
// local up, so a turned object aims its spray) from where it was authored, spinning about its
// vertical axis (its x scale turns like a flipped coin or a fluttering paper), falls back under
// gravity and fades out over the last part of its life; then the object switches itself off.
// Used by the money pickup's coin burst and the win's confetti.
//
// The sprays draw from a small generator of their own, never from the game's random numbers, so
// an effect cannot change what the seeded game does next.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class FxSpray : public eng::Component {
    ENG_COMPONENT(FxSpray)

    float speedMin = 4;
    float speedMax = 7;
    // Half the opening of the spray around straight up, in degrees.
    float spread = 40;
    float gravity = 12;
    float lifetime = 0.8f;
    // Turns per second of each piece.
    float spin = 3;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;

private:
    struct Coin {
        eng::Vec3 start, velocity;
        float phase = 0;
        // The resting colour and outline of each of its renderers.
        std::vector<eng::Color> tints;
    };
    float Next01();
    void Apply(size_t index, Coin& coin, float t);

    eng::Runtime<std::vector<Coin>> _coins;
    eng::Runtime<float> _age;
    eng::Runtime<uint32_t> _state;
};
