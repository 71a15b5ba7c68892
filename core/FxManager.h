// Short-lived particle effects spawned from authored templates.
//
// Each spawn makes a copy of its template as a child of `parent` (the root of the active scene
// when none), keeping the template's local placement, then moves it to the given world position,
// multiplies its local scale by `scale` and destroys it 3 seconds later. A template left unset
// makes that one call fail with an error line.
#pragma once

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class FxManager : public eng::Component {
    ENG_COMPONENT(FxManager)

    // Set when an FxManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<FxManager> Instance;

    eng::AssetRef<eng::GameObject> fxSmoke;
    eng::AssetRef<eng::GameObject> fxPoliceHit;
    eng::AssetRef<eng::GameObject> fxPickupBaseballBat;
    eng::AssetRef<eng::GameObject> fxBuildSuccess;
    eng::AssetRef<eng::GameObject> fxBuildSuccessOnGround;
    eng::AssetRef<eng::GameObject> fxOpenChest;
    eng::AssetRef<eng::GameObject> fxGunStart;
    eng::AssetRef<eng::GameObject> fxPickKey;
    eng::AssetRef<eng::GameObject> fxSmokeChestUI;

    // Seconds an effect lives.
    static constexpr float kLifetime = 3.0f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    // Each returns the spawned effect, or nullptr when its template is unset.
    eng::GameObject* SpawnFxOpeningChest(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxSmoke(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxPoliceHit(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxPickUpBaseballBat(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxBuildSuccess(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxBuildSuccessOnGround(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxGunStart(eng::Vec3 position, eng::Transform* parent, float scale);
    eng::GameObject* SpawnFxPickKey(eng::Vec3 position, eng::Transform* parent, float scale);
    // The chest-room smoke keeps the template's scale.
    eng::GameObject* SpawnFxSmokeChestUI(eng::Vec3 position, eng::Transform* parent);

    // The game's own touch and reward effects (pin sparks, coin bursts, confetti) are templates
    // named in code rather than fields: the same placement, scaling and 3-second life, with an
    // error line naming the template when it cannot be loaded.
    eng::GameObject* SpawnFxNamed(const std::string& templateName, eng::Vec3 position, eng::Transform* parent,
                                  float scale);
    // The win's confetti over the level: centred on the main camera's view (a quick burst of
    // under 1.5 s that blocks nothing), under `parent` so a level change takes it along.
    eng::GameObject* SpawnFxWinCelebration(eng::Transform* parent);

    static constexpr const char* kCoinBurstTemplate = "Fx_CoinBurst";
    static constexpr const char* kWinConfettiTemplate = "Fx_WinConfetti";

private:
    eng::GameObject* Spawn(const char* operation, const char* field,
                           const eng::AssetRef<eng::GameObject>& fxTemplate, eng::Vec3 position,
                           eng::Transform* parent, const float* scale);
};
