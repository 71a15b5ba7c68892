/*
 * Copies authored effect templates into the scene, places and scales the copies, and schedules
 * their removal. The effects held as fields go through Spawn; SpawnFxNamed does the same work for
 * a template looked up by name, and SpawnFxWinCelebration builds on it. Failures are logged and
 * come back as nullptr, so a caller that uses the result has to check it. The returned pointer is
 * good only while the effect lives, so it is not one to keep.
 */
#include "core/FxManager.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

void FxManager::Reflect(eng::FieldVisitor& v) {
    v("fxSmoke", fxSmoke);
    v("fxPoliceHit", fxPoliceHit);
    v("fxPickupBaseballBat", fxPickupBaseballBat);
    v("fxBuildSuccess", fxBuildSuccess);
    v("fxBuildSuccessOnGround", fxBuildSuccessOnGround);
    v("fxOpenChest", fxOpenChest);
    v("fxGunStart", fxGunStart);
    v("fxPickKey", fxPickKey);
    v("fxSmokeChestUI", fxSmokeChestUI);
}

// A later FxManager takes over Instance from an earlier one.
void FxManager::OnCreate() {
    Instance = this;
}

// The operation and field names only feed the error text. The scale is a pointer so that null can
// mean "leave the template's own scale alone".
eng::GameObject* FxManager::Spawn(const char* operation, const char* field,
                                  const eng::AssetRef<eng::GameObject>& fxTemplate, eng::Vec3 position,
                                  eng::Transform* parent, const float* scale) {
    if (!fxTemplate) {
        // An empty name means no template was assigned; a name without an object means one was
        // assigned but is not loaded. The message tells the two apart.
        eng::Log::Error(std::string("ERROR while ") + operation + ": the effect template " + field +
                        (fxTemplate.name().empty() ? std::string(" is not set")
                                                   : " ('" + fxTemplate.name() + "') is not loaded"));
        return nullptr;
    }
    eng::InstantiateOptions options;
    options.parent = parent ? parent->gameObject() : nullptr;
    // The template's placement is read as local to the parent, so the world position has to be set
    // after the copy is made.
    options.worldPositionStays = false;
    eng::GameObject* fx = eng::Instantiate(fxTemplate.get(), options);
    if (!fx) {
        eng::Log::Error(std::string("ERROR while ") + operation + ": " + field + " could not be copied");
        return nullptr;
    }
    eng::Transform& tf = fx->transform();
    tf.SetPosition(position);
    // Multiplies instead of replacing: a template authored at 0.5 and spawned with scale 2 ends at
    // 1, while scale 1 keeps the authored size.
    if (scale) tf.SetLocalScale(tf.localScale() * *scale);
    // The removal is delayed, so the copy is still alive when it is returned.
    eng::Destroy(fx, kLifetime);
    return fx;
}

eng::GameObject* FxManager::SpawnFxOpeningChest(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxOpeningChest", "fxOpenChest", fxOpenChest, position, parent, &scale);
}
eng::GameObject* FxManager::SpawnFxSmoke(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxSmoke", "fxSmoke", fxSmoke, position, parent, &scale);
}
eng::GameObject* FxManager::SpawnFxPoliceHit(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxPoliceHit", "fxPoliceHit", fxPoliceHit, position, parent, &scale);
}
eng::GameObject* FxManager::SpawnFxPickUpBaseballBat(eng::Vec3 position, eng::Transform* parent,
                                                     float scale) {
    return Spawn("SpawnFxPickUpBaseballBat", "fxPickupBaseballBat", fxPickupBaseballBat, position, parent,
                 &scale);
}
eng::GameObject* FxManager::SpawnFxBuildSuccess(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxBuildSuccess", "fxBuildSuccess", fxBuildSuccess, position, parent, &scale);
}
eng::GameObject* FxManager::SpawnFxBuildSuccessOnGround(eng::Vec3 position, eng::Transform* parent,
                                                        float scale) {
    return Spawn("SpawnFxBuildSuccessOnGround", "fxBuildSuccessOnGround", fxBuildSuccessOnGround, position,
                 parent, &scale);
}
eng::GameObject* FxManager::SpawnFxGunStart(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxGunStart", "fxGunStart", fxGunStart, position, parent, &scale);
}
eng::GameObject* FxManager::SpawnFxPickKey(eng::Vec3 position, eng::Transform* parent, float scale) {
    return Spawn("SpawnFxPickKey", "fxPickKey", fxPickKey, position, parent, &scale);
}
// Passes null for the scale, the one wrapper here that does.
eng::GameObject* FxManager::SpawnFxSmokeChestUI(eng::Vec3 position, eng::Transform* parent) {
    return Spawn("SpawnFxSmokeChestUI", "fxSmokeChestUI", fxSmokeChestUI, position, parent, nullptr);
}

eng::GameObject* FxManager::SpawnFxNamed(const std::string& templateName, eng::Vec3 position,
                                         eng::Transform* parent, float scale) {
    // The shared pointer keeps the template alive until the copy has been made.
    std::shared_ptr<eng::GameObject> original = eng::Resources::LoadTemplate(templateName);
    if (!original) {
        eng::Log::Error("ERROR while SpawnFxNamed: the effect template '" + templateName + "' is not loaded");
        return nullptr;
    }
    eng::InstantiateOptions options;
    options.parent = parent ? parent->gameObject() : nullptr;
    options.worldPositionStays = false;
    eng::GameObject* fx = eng::Instantiate(original.get(), options);
    if (!fx) {
        eng::Log::Error("ERROR while SpawnFxNamed: '" + templateName + "' could not be copied");
        return nullptr;
    }
    eng::Transform& tf = fx->transform();
    tf.SetPosition(position);
    tf.SetLocalScale(tf.localScale() * scale);
    eng::Destroy(fx, kLifetime);
    return fx;
}

eng::GameObject* FxManager::SpawnFxWinCelebration(eng::Transform* parent) {
    eng::Camera* camera = eng::Camera::main();
    // Without a main camera the burst falls back to x 0, y 0. Only x and y are taken from the
    // camera: one at (4, 7, -10) puts the confetti at (4, 7, -1).
    const eng::Vec3 centre = camera ? camera->transform().position() : eng::Vec3{};
    // In front of the level's art, on the level's plane.
    return SpawnFxNamed(kWinConfettiTemplate, {centre.x, centre.y, -1}, parent, 1);
}
