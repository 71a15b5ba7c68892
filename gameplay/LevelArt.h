// The art of a level's world, drawn on top of the geometry the level authors.
//
// LevelDecor sits on each art set's frame ("Level_OP2_Frame", "Level_Frame", "Level_OP3_Frame").
// When the level starts it looks over the level's blocks — objects on the "Ground" layer and plain
// drawings (an object with nothing but a ShapeRenderer) directly under the level or under a
// Ground-layer object — and reads each block's role from the fill of its Rect or RoundedRect
// ShapeRenderer: the set's ground, wall, ledge or danger colour. A block of a known role gets a
// "Decor" child drawn in the set's theme and sized to the block (planks and nails, bricks,
// strata, rivets, grass, spikes, highlights and shadows); blocks of any other colour are left as
// they are. Decoration is drawing only: no colliders, nothing the physics sees. It also tells every
// kill zone of the level which look of the theme to take.
//
// HazardArt sits on the kill zone: its first frame it draws spikes, lava or acid over its own
// ShapeRenderer (whose size the level sets) and then keeps them moving — bubbles rise, the surface
// rolls, the glow flickers.
//
// ArtPulse breathes one shape: its scale and opacity swing gently with a period (stars, a bomb's
// spark, vault lights).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/ShapeRenderer.h"

ENG_ENUM(ArtTheme, Town, Canyon, Vault)
ENG_ENUM(HazardLook, Spikes, Lava, Acid)
ENG_ENUM(BlockRole, None, Ground, Wall, Ledge, Danger)

class HazardArt : public eng::Component {
    ENG_COMPONENT(HazardArt)

    HazardLook look = HazardLook::Lava;

    void Reflect(eng::FieldVisitor& v) override { v("look", look); }

    // Draws the look now (replacing an earlier drawing). The zone's size is its ShapeRenderer's.
    void Build();
    bool built() const { return *built_; }

    void OnUpdate() override;

private:
    void ShapeLiquid(float t);

    struct Mover {
        eng::Transform* transform = nullptr;
        eng::ShapeRenderer* shape = nullptr;
        eng::Vec2 home;
        float phase = 0;
    };
    eng::Runtime<bool> built_;
    eng::Runtime<eng::GameObject*> art_;
    eng::Runtime<std::vector<Mover>> bubbles_;
    eng::Runtime<eng::ShapeRenderer*> glow_;
    eng::Runtime<eng::ShapeRenderer*> surface_;
    eng::Runtime<eng::ShapeRenderer*> crest_;
    eng::Runtime<eng::Vec2> size_;
};

class LevelDecor : public eng::Component {
    ENG_COMPONENT(LevelDecor)

    ArtTheme theme = ArtTheme::Town;
    // The set's role colours, as the level files of this set write them.
    eng::Color groundColor = eng::Color::RGB(0x8AB17D);
    eng::Color wallColor = eng::Color::RGB(0x6C8EAD);
    eng::Color ledgeColor = eng::Color::RGB(0xC9A77C);
    eng::Color dangerColor = eng::Color::RGB(0xE07A5F);

    void Reflect(eng::FieldVisitor& v) override {
        v("theme", theme);
        v("groundColor", groundColor);
        v("wallColor", wallColor);
        v("ledgeColor", ledgeColor);
        v("dangerColor", dangerColor);
    }

    // The role a fill colour stands for in this set (None for any other colour or a see-through
    // fill).
    BlockRole RoleOf(const eng::Color& fill) const;
    // Decorates the level this frame belongs to (its parent; the frame alone when it has none).
    // Runs once; later calls do nothing.
    void Decorate();
    // The kill-zone look of a theme.
    static HazardLook LookOf(ArtTheme theme);

    void OnStart() override { Decorate(); }

private:
    eng::Runtime<bool> done_;
};

class ArtPulse : public eng::Component {
    ENG_COMPONENT(ArtPulse)

    float period = 2;
    float scaleAmount = 0.1f;
    float alphaAmount = 0.3f;
    float phase = 0;

    void Reflect(eng::FieldVisitor& v) override {
        v("period", period);
        v("scaleAmount", scaleAmount);
        v("alphaAmount", alphaAmount);
        v("phase", phase);
    }

    void OnStart() override;
    void OnUpdate() override;

private:
    eng::Runtime<eng::Vec3> baseScale_;
    eng::Runtime<float> baseAlpha_;
    eng::Runtime<eng::ShapeRenderer*> shape_;
};
