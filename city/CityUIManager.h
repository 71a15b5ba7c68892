// The city screen: one zone shown at a time, a strip of building buttons, the camera on the zone
// or on the selected building, zone switching as the player's level allows, the zone's music,
// the first-visit tutorial, the build effect, and the gameplay scene preloaded in the background
// so that Home returns at once.
//
// Scene structure read by this class:
//   zoneList[z]            one object per zone of cityConfig.listZone, in the same order; its
//                          children are the zone's buildings in listBuilding order
//   building               children 0..n-1 are the models of its n upgrade steps (shown once the
//                          step is built, or always for a negative price); an optional child
//                          "camPos" whose local position is the camera position for it
//   zoneCamPos[z]          the camera position when zone z is shown
//   btnPrefab              child 0 holds the selection mark (its child 0) and the icon image (its
//                          child 1); a CustomButton lies inside
//   nextBtn                child 0 the unlocked look, child 1 the locked look whose child 2 holds
//                          the "LV n" label
// Counts that disagree are reported as errors naming what differs (StructureErrors), and the
// screen then works on what the scene and the content have in common instead of reading past
// either.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/CityConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "ui/CustomButton.h"
#include "ui/TextCounter.h"

class PopupCityBuild;
class CityMainUI;

class CityUIManager : public eng::Component {
    ENG_COMPONENT(CityUIManager)

    static constexpr const char* kGamePlayScene = "GamePlay";
    static constexpr const char* kDumpSection = "city";
    static constexpr const char* kCityGroundLayer = "CityGround";
    static constexpr float kPreloadDelay = 0.1f;
    static constexpr float kFocusDuration = 0.25f;
    // The tutorial always builds this building of the zone shown.
    static constexpr int kTutorialBuilding = 3;

    // The live city screen.
    static inline eng::Ref<CityUIManager> Instance;

    // This visit runs the city tutorial (set on the first frame, kept for the visit).
    bool isTriggerTutorial = false;
    std::vector<eng::Ref<eng::GameObject>> zoneList;
    eng::AssetRef<CityConfig> cityConfig;
    eng::Ref<TextCounter> moneyTxt;
    eng::Ref<eng::GameObject> scrollViewContent;
    eng::AssetRef<eng::GameObject> btnPrefab;
    // Selected building of the current zone; -1 for none.
    int currentSelectingBtnIndex = -1;
    eng::Ref<PopupCityBuild> popupCityBuild;
    eng::Ref<CityMainUI> cityMainUI;
    std::vector<eng::Ref<eng::GameObject>> zoneCamPos;
    eng::Ref<eng::GameObject> fxZone;  // kept for authoring; nothing reads it
    eng::Ref<CustomButton> homeBtn;
    eng::Ref<CustomButton> buildBtn;
    eng::Ref<CustomButton> nextBtn;
    eng::Ref<CustomButton> previosdBtn;
    eng::Ref<CustomButton> continueBtn;
    eng::Ref<eng::GameObject> arrow;
    eng::Ref<eng::GameObject> darkPanel;
    eng::Ref<eng::GameObject> phaoGiay;
    // Speech bubble copied over a greeting inhabitant.
    eng::AssetRef<eng::GameObject> bubbleMessage;
    // The preloaded gameplay scene.
    eng::Runtime<std::shared_ptr<eng::AsyncOperation>> async;
    // Building index to its button, for the current zone.
    eng::Runtime<std::map<int, eng::Ref<eng::GameObject>>> myButtonnDict;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void UpdateContent();
    void ConnstructZone(int zoneIndex);
    void FocusOnBuilding(int zone, int index, bool smoothMove);
    void MoveCameraToThisBuilding(int zoneIndex, int buildingIndex);
    void OnClickedBuildBtn();
    void OnClickBtnNext();
    void OnClickBtnPrevious();
    void OnClickBtnResetView() {}
    void GoToHome();
    void AfterBuildDoneTutorial();
    void SpawFXAfterBuild(int zone, int build, int level);
    void UpdateBGSound();

    // ---- helpers shared with the build popup and tests ----
    // Zones the scene and the content both have.
    int ZoneCount() const;
    // Buildings of `zone` the scene and the content both have (0 for a zone out of range).
    int BuildingCount(int zone) const;
    // The content of a building; nullptr out of range.
    const Building* BuildingData(int zone, int build) const;
    // The scene object of a building; nullptr out of range.
    eng::GameObject* BuildingObject(int zone, int build) const;
    // The building has at least one step with a price of 0 or more.
    bool HasButton(int zone, int build) const;
    // The step the build popup offers: the lowest one not built, else the last one.
    int LevelToOffer(int zone, int build) const;
    // The camera position for a building: its "camPos" child's local position, else (0, 0, −10).
    eng::Vec3 CameraTarget(int zone, int build) const;
    // The zone index stored, kept within the zones there are.
    static int ClampZone(int zone, int count);
    // Every way the scene and the content disagree, one line each (empty when they agree).
    std::vector<std::string> StructureErrors() const;
    nlohmann::json DumpState() const;

private:
    void SetBuildingSelectionMark(eng::GameObject* button, bool on) const;
    void StartPreload();
};
