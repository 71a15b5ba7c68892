/*
 * Builds the city screen from stored progress and the city content, and rebuilds it after a zone
 * switch or a finished build. UpdateContent reads the stored zone; ConnstructZone then shows its
 * models, places the camera and fills the button map that FocusOnBuilding and the tutorial read. A
 * tap on a building button sets the selection, the build button hands it to the popup with the
 * step to offer, and the popup calls back here once that step is stored. Building lookups go
 * through BuildingCount, so an index past the scene or the content yields null. GoToHome releases
 * the scene load that StartPreload holds back.
 */
#include "city/CityUIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "city/CityCharacter.h"
#include "city/CityMainUI.h"
#include "city/PopupCityBuild.h"
#include "core/FxManager.h"
#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/input/Input.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/PopupKit.h"

namespace {

// Gives two decimals per axis, for log lines only; snprintf cuts a longer text to the buffer
// instead of overrunning it.
std::string Format(eng::Vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

// Null when there is no main camera, so callers can skip their camera work with one test.
eng::GameObject* MainCameraObject() {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->gameObject() : nullptr;
}

}  // namespace

// async and myButtonnDict are left out because they are made at run time, by StartPreload and
// ConnstructZone.
void CityUIManager::Reflect(eng::FieldVisitor& v) {
    v("isTriggerTutorial", isTriggerTutorial);
    v("zoneList", zoneList);
    v("cityConfig", cityConfig);
    v("moneyTxt", moneyTxt);
    v("scrollViewContent", scrollViewContent);
    v("btnPrefab", btnPrefab);
    v("currentSelectingBtnIndex", currentSelectingBtnIndex);
    v("popupCityBuild", popupCityBuild);
    v("cityMainUI", cityMainUI);
    v("zoneCamPos", zoneCamPos);
    v("fxZone", fxZone);
    v("homeBtn", homeBtn);
    v("buildBtn", buildBtn);
    v("nextBtn", nextBtn);
    v("previosdBtn", previosdBtn);
    v("continueBtn", continueBtn);
    v("arrow", arrow);
    v("darkPanel", darkPanel);
    v("phaoGiay", phaoGiay);
    v("bubbleMessage", bubbleMessage);
}

void CityUIManager::OnCreate() {
    Instance = this;
    // The callbacks below capture this reference instead of a raw pointer and test it before use,
    // so a call that comes after the screen is gone does nothing.
    eng::Ref<CityUIManager> self(this);
    popupkit::BindButton(homeBtn.get(), [self] {
        if (self && self->cityMainUI) self->cityMainUI->OnClickedBtnHome();
    });
    popupkit::BindButton(continueBtn.get(), [self] {
        if (self && self->cityMainUI) self->cityMainUI->OnClickedBtnContinue();
    });
    popupkit::BindButton(buildBtn.get(), [self] {
        if (self) self->OnClickedBuildBtn();
    });
    popupkit::BindButton(nextBtn.get(), [self] {
        if (self) self->OnClickBtnNext();
    });
    popupkit::BindButton(previosdBtn.get(), [self] {
        if (self) self->OnClickBtnPrevious();
    });
    // The gameplay load begins 0.1 s after creation instead of inside it, and SetLink ties the
    // wait to this component.
    eng::Tween::Sequence()
        ->AppendInterval(kPreloadDelay)
        .AppendCallback([self] {
            if (self) self->StartPreload();
        })
        .SetLink(*this);
    eng::StateDump::AddSection(kDumpSection, [self]() -> nlohmann::json {
        if (const CityUIManager* city = self.get()) return city->DumpState();
        return nullptr;
    });
}

void CityUIManager::OnDestroy() {
    // Only the current instance removes the section. If a newer screen has already taken over
    // Instance, the section of that name is the newer one's and must stay.
    if (Instance.get() == this) eng::StateDump::RemoveSection(kDumpSection);
}

// Starts the load at most once, since a later call finds async set. With activation held back, the
// new scene does not replace the city until GoToHome allows it.
void CityUIManager::StartPreload() {
    if (*async) return;
    *async = eng::SceneManager::LoadSceneAsync(kGamePlayScene, eng::LoadSceneMode::Single);
    if (*async) (*async)->allowSceneActivation = false;
}

void CityUIManager::OnStart() {
    for (const std::string& e : StructureErrors())
        eng::Log::Error("CityUIManager: " + e);
    if (PopupCityBuild* popup = popupCityBuild.get()) popup->gameObject()->SetActive(false);
    // Must come before the tutorial part below, which looks up its building in the button map
    // filled here.
    UpdateContent();
    UpdateBGSound();
    if (!GameBase::IsTriggerTutorialCity) return;
    eng::Log::Info("IsTriggerTutorialCity");
    // The global request is used up here and copied into isTriggerTutorial, so the next visit is
    // an ordinary one unless the request is made again.
    GameBase::IsTriggerTutorialCity = false;
    isTriggerTutorial = true;
    const int zone = GameBase::CurrentZoneIndex();
    // Every building button is disabled first and only the tutorial's own is enabled again further
    // down, so the player cannot pick another building.
    for (auto& [index, button] : *myButtonnDict)
        if (button)
            if (CustomButton* b = button->GetComponentInChildren<CustomButton>(true)) b->SetDisable();
    popupkit::SetActive(homeBtn, false);
    auto tutorial = myButtonnDict->find(kTutorialBuilding);
    if (tutorial == myButtonnDict->end() || !tutorial->second) {
        // Content without a buildable building 3 here: the tutorial cannot be played; the
        // player is not left on a screen without a way out.
        eng::Log::Error("CityUIManager: zone " + std::to_string(zone) +
                        " has no buildable building 3 for the city tutorial");
        popupkit::SetActive(continueBtn, true);
        return;
    }
    if (CustomButton* b = tutorial->second->GetComponentInChildren<CustomButton>(true)) b->SetEnable();
    // Selects the building on the player's behalf, which also enables the build button that
    // UpdateContent disabled. The camera jumps there without a tween.
    FocusOnBuilding(zone, kTutorialBuilding, false);
    popupkit::SetActive(arrow.get(), true);
    popupkit::SetActive(darkPanel.get(), true);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayFxSound(SoundType::CITY_TUT_START);
}

void CityUIManager::OnUpdate() {
    // The back key: closes the build popup where its back button is offered, else leaves the
    // city the way the screen's own buttons do.
    if (!eng::Input::GetKeyDown(eng::Key::Escape)) return;
    PopupCityBuild* popup = popupCityBuild.get();
    // An open popup uses up the key even while its back button is hidden, as in the tutorial, so
    // the city is not left from underneath it.
    if (popup && popup->gameObject()->activeSelf()) {
        if (popup->backButton && popup->backButton->activeInHierarchy()) popup->OnClickBtnExit();
        return;
    }
    CityMainUI* main = cityMainUI.get();
    if (!main) return;
    // With Home hidden by the tutorial the key falls to Continue, and it does nothing while
    // neither button is visible.
    if (homeBtn && homeBtn->gameObject()->activeInHierarchy())
        main->OnClickedBtnHome();
    else if (continueBtn && continueBtn->gameObject()->activeInHierarchy())
        main->OnClickedBtnContinue();
}

// An empty city gives 0, because std::clamp needs a lower bound that is not above the upper one.
// With 2 zones, a stored 5 becomes 1 and -3 becomes 0.
int CityUIManager::ClampZone(int zone, int count) {
    if (count <= 0) return 0;
    return std::clamp(zone, 0, count - 1);
}

// Takes the smaller count, so an index below it is valid in both lists: 3 zone objects and 2
// content zones give 2. Without a config the result is 0, which makes the building lookups come
// back empty.
int CityUIManager::ZoneCount() const {
    const CityConfig* config = cityConfig.get();
    if (!config) return 0;
    return static_cast<int>(std::min(zoneList.size(), config->listZone.size()));
}

// A result above 0 proves that the config, the zone object and the content entry exist.
// BuildingData and BuildingObject rely on this when they dereference them without further tests.
int CityUIManager::BuildingCount(int zone) const {
    if (zone < 0 || zone >= ZoneCount()) return 0;
    const eng::GameObject* z = zoneList[zone].get();
    if (!z) return 0;
    return static_cast<int>(std::min(z->childCount(), cityConfig->listZone[zone].listBuilding.size()));
}

// The pointer leads into the config's own list: the caller does not own it, and it holds only
// while that list is unchanged.
const Building* CityUIManager::BuildingData(int zone, int build) const {
    if (build < 0 || build >= BuildingCount(zone)) return nullptr;
    return &cityConfig->listZone[zone].listBuilding[build];
}

eng::GameObject* CityUIManager::BuildingObject(int zone, int build) const {
    if (build < 0 || build >= BuildingCount(zone)) return nullptr;
    return zoneList[zone]->child(build);
}

// A building with no steps, or with negative prices only, gets no button: prices {-1, 0} give
// true, {-1, -1} give false.
bool CityUIManager::HasButton(int zone, int build) const {
    const Building* b = BuildingData(zone, build);
    if (!b) return false;
    return std::any_of(b->listPrice.begin(), b->listPrice.end(), [](int p) { return p >= 0; });
}

// Scans the stored unlocks from the bottom, so a gap is offered first: with steps 0 and 2 of three
// built it returns 1, with all three built it returns 2. Prices play no part, so a negative-price
// step that was not stored as built can be offered as well. A missing building or an empty price
// list gives 0.
int CityUIManager::LevelToOffer(int zone, int build) const {
    const Building* b = BuildingData(zone, build);
    if (!b || b->listPrice.empty()) return 0;
    const int levels = static_cast<int>(b->listPrice.size());
    for (int l = 0; l < levels; ++l)
        if (!GameBase::IsThisBuildLevelUnlocked(zone, build, l)) return l;
    return levels - 1;
}

// The child's local position is given to the camera as its own position, so camPos must hold the
// final camera coordinates, not an offset from the building. If several children have that name,
// the last one counts.
eng::Vec3 CityUIManager::CameraTarget(int zone, int build) const {
    eng::Vec3 target{0, 0, -10};
    if (eng::GameObject* b = BuildingObject(zone, build))
        for (const auto& child : b->children())
            if (child->name() == "camPos") target = child->transform().localPosition();
    return target;
}

// Gathers every mismatch instead of stopping at the first. Only a missing config ends the check
// early, because nothing is left to compare with.
std::vector<std::string> CityUIManager::StructureErrors() const {
    std::vector<std::string> errors;
    const CityConfig* config = cityConfig.get();
    if (!config) {
        errors.push_back("no cityConfig");
        return errors;
    }
    const size_t zones = config->listZone.size();
    if (zoneList.size() != zones)
        errors.push_back(std::to_string(zoneList.size()) + " zone objects but " + std::to_string(zones) +
                         " zones in " + config->assetName);
    if (zoneCamPos.size() != zoneList.size())
        errors.push_back(std::to_string(zoneCamPos.size()) + " camera anchors but " +
                         std::to_string(zoneList.size()) + " zone objects");
    // Details are compared only for zones that both sides have; surplus zones were already
    // reported by the count check above.
    for (size_t z = 0; z < std::min(zones, zoneList.size()); ++z) {
        const eng::GameObject* zone = zoneList[z].get();
        const std::string name = "zone " + std::to_string(z);
        if (!zone) {
            errors.push_back(name + " has no scene object");
            continue;
        }
        const auto& buildings = config->listZone[z].listBuilding;
        if (zone->childCount() != buildings.size())
            errors.push_back(name + " (" + zone->name() + ") has " + std::to_string(zone->childCount()) +
                             " building objects but " + std::to_string(buildings.size()) + " buildings in " +
                             config->assetName);
        for (size_t b = 0; b < std::min(zone->childCount(), buildings.size()); ++b) {
            const eng::GameObject* building = zone->child(b);
            size_t models = 0;
            // camPos is a child of the building but not a step model, so it must not hide a
            // missing model by being counted.
            for (const auto& c : building->children())
                if (c->name() != "camPos") ++models;
            const size_t levels = buildings[b].listPrice.size();
            // Extra models are accepted; too few would leave a priced step with nothing to show.
            // Icons, in contrast, must match the steps exactly.
            if (models < levels)
                errors.push_back(name + " building " + std::to_string(b) + " (" + building->name() +
                                 ") has " + std::to_string(models) + " step models but " +
                                 std::to_string(levels) + " priced steps");
            if (buildings[b].listIcon.size() != levels)
                errors.push_back(name + " building " + std::to_string(b) + " has " +
                                 std::to_string(buildings[b].listIcon.size()) + " icons but " +
                                 std::to_string(levels) + " priced steps");
        }
    }
    for (size_t i = 0; i < zoneCamPos.size(); ++i)
        if (!zoneCamPos[i]) errors.push_back("camera anchor " + std::to_string(i) + " is missing");
    return errors;
}

// Refreshes the whole screen from the stored state. It also drops the selection, so a caller that
// wants a building selected must call FocusOnBuilding afterwards, as the popup does after a build.
void CityUIManager::UpdateContent() {
    const int count = ZoneCount();
    int zone = GameBase::CurrentZoneIndex();
    // An empty city is left out of the correction, so a missing config does not overwrite the
    // stored zone with 0.
    if (count > 0 && ClampZone(zone, count) != zone) {
        // A stored zone the city does not have (an older build, a damaged store): show the
        // nearest one and keep that.
        eng::Log::Error("CityUIManager: stored zone " + std::to_string(zone) +
                        " does not exist; showing zone " + std::to_string(ClampZone(zone, count)));
        zone = ClampZone(zone, count);
        // Written back because the next, previous and build handlers read the zone from GameBase
        // again.
        GameBase::SetCurrentZoneIndex(zone);
    }
    ConnstructZone(zone);
    if (TextCounter* money = moneyTxt.get()) money->Initialize(GameBase::TotalCoins());
    // The old index may belong to another zone, and its marked button has just been retired. The
    // build button stays disabled until FocusOnBuilding makes a new selection.
    currentSelectingBtnIndex = -1;
    if (CustomButton* b = buildBtn.get()) b->SetDisable();
    popupkit::SetActive(previosdBtn, zone > 0);
    CustomButton* next = nextBtn.get();
    if (!next) return;
    if (zone < count - 1) {
        next->gameObject()->SetActive(true);
        const int minLevel = cityConfig->listZone[zone + 1].minLevelToUnlock;
        eng::GameObject* unlockedLook = next->gameObject()->child(0);
        eng::GameObject* lockedLook = next->gameObject()->child(1);
        // The player must be past the required level, not just on it: with minLevelToUnlock 10,
        // CurrentLevel 10 still shows the locked look with "LV10", and 11 opens the zone.
        if (minLevel >= GameBase::CurrentLevel()) {
            next->SetDisable();
            popupkit::SetActive(unlockedLook, false);
            popupkit::SetActive(lockedLook, true);
            if (eng::GameObject* holder = lockedLook ? lockedLook->child(2) : nullptr)
                if (eng::Text* label = holder->GetComponentInChildren<eng::Text>(true))
                    label->text = "LV" + std::to_string(minLevel);
        } else {
            next->SetEnable();
            popupkit::SetActive(unlockedLook, true);
            popupkit::SetActive(lockedLook, false);
        }
    } else {
        next->gameObject()->SetActive(false);
    }
}

// Rebuilds the zone's models and strip from nothing, even when the same zone is already shown. A
// newly built step therefore appears without any separate update of its model, icon or step count.
void CityUIManager::ConnstructZone(int zoneIndex) {
    // An index out of range matches no entry, so all zone objects are then switched off.
    for (size_t z = 0; z < zoneList.size(); ++z)
        popupkit::SetActive(zoneList[z].get(), static_cast<int>(z) == zoneIndex);
    if (zoneIndex >= 0 && zoneIndex < static_cast<int>(zoneCamPos.size()) && zoneCamPos[zoneIndex])
        if (eng::GameObject* cam = MainCameraObject()) {
            // A focus tween still running would pull the camera off the anchor again in the
            // following frames, so it is stopped first.
            eng::Tweens::Kill(cam);
            cam->transform().SetPosition(zoneCamPos[zoneIndex]->transform().position());
        }
    if (eng::GameObject* content = scrollViewContent.get()) {
        const auto old = content->children();  // copy: destruction is deferred anyway
        // Buttons retired by an earlier rebuild can still be here, waiting for their destruction.
        // The name test keeps them from collecting the suffix twice.
        for (size_t i = 0; i < old.size(); ++i) {
            // Hidden at once, since the button stays in the strip until its delayed destruction.
            old[i]->SetActive(false);
            // A retired button keeps no name a new one of this zone uses.
            if (old[i]->name().find(" (removed)") == std::string::npos)
                old[i]->SetName(old[i]->name() + " (removed)");
            // Destruction is spread out, one button per second: the first goes after 0.1 s, the
            // third after 2.1 s.
            eng::Destroy(old[i].get(), static_cast<float>(i) + 0.1f);
        }
    }
    // Cleared before new buttons are added, so a lookup by index cannot return a retired one.
    myButtonnDict->clear();
    const eng::GameObject* templ = btnPrefab.get();
    eng::GameObject* content = scrollViewContent.get();
    for (int b = 0; b < BuildingCount(zoneIndex); ++b) {
        eng::GameObject* building = BuildingObject(zoneIndex, b);
        const Building& data = *BuildingData(zoneIndex, b);
        const int levels = static_cast<int>(data.listPrice.size());
        // highest picks the card's icon and stays 0 while nothing is built, so an untouched
        // building shows its first icon. standing also counts negative-price steps. Prices {-1,
        // 100, 200} with only step 1 built give highest 1 and standing 2, and the card reads
        // "2/3".
        int highest = 0;
        int standing = 0;
        for (int l = 0; l < levels; ++l) {
            const bool built = GameBase::IsThisBuildLevelUnlocked(zoneIndex, b, l);
            if (built) highest = l;
            if (built || data.listPrice[l] < 0) ++standing;
            // Child l is taken as the model of step l, so a camPos child has to come after the
            // models; placed first, it would be switched in place of step 0.
            popupkit::SetActive(building->child(l), built || data.listPrice[l] < 0);
        }
        // Tested only after the models are set, so a building without a button still shows its
        // standing steps.
        if (!HasButton(zoneIndex, b) || !templ || !content) continue;
        eng::GameObject* button = eng::Instantiate(templ, content);
        const eng::Vec3 p = button->transform().localPosition();
        // The prefab's x and y are kept, while z follows the content's own local z and the scale
        // becomes 1, whatever the prefab carried.
        button->transform().SetLocalPosition({p.x, p.y, content->transform().localPosition().z});
        button->transform().SetLocalScale({1, 1, 1});
        button->SetName("BtnBuilding" + std::to_string(b));
        CustomButton* custom = button->GetComponentInChildren<CustomButton>(true);
        SetBuildingSelectionMark(button, false);
        if (eng::GameObject* frame = button->child(0))
            if (eng::GameObject* iconObject = frame->child(1))
                if (eng::Image* icon = iconObject->GetComponent<eng::Image>())
                    if (highest < static_cast<int>(data.listIcon.size()) && data.listIcon[highest])
                        icon->sprite = data.listIcon[highest];
        if (eng::GameObject* frame = button->child(0)) {
            // The card names its building and counts the steps that stand.
            if (eng::GameObject* name = frame->FindChild("Name"))
                if (eng::Text* t = name->GetComponentInChildren<eng::Text>(true)) t->text = data.buidingName;
            if (eng::GameObject* steps = frame->FindChild("Steps"))
                if (eng::Text* t = steps->GetComponentInChildren<eng::Text>(true))
                    t->text = std::to_string(standing) + "/" + std::to_string(levels);
        }
        (*myButtonnDict)[b] = button;
        // The map entry is already made, so a card without a CustomButton can still be marked as
        // selected but gets no tap handler.
        if (!custom) continue;
        custom->isCityButton = true;
        eng::Ref<CityUIManager> self(this);
        eng::Ref<CustomButton> buttonRef(custom);
        // Zone and building index are captured by value, so each button keeps its own pair after
        // the loop moves on. The button is tested as well as the screen, because a rebuild
        // destroys it.
        custom->onClick.AddListener([self, buttonRef, zoneIndex, b] {
            CityUIManager* city = self.get();
            CustomButton* pressed = buttonRef.get();
            if (!city || !pressed) return;
            city->FocusOnBuilding(zoneIndex, b, true);
            if (SoundManager* sound = SoundManager::Instance.get())
                sound->PlayFxSound(SoundType::BUILDING_SELECTION);
            // Two yoyo loops make one pulse: up to 1.1 in 0.1 s and back to the starting scale in
            // another 0.1 s.
            eng::DOScale(pressed->gameObject(), 1.1f, 0.1f)
                ->SetLoops(2, eng::LoopType::Yoyo)
                .SetEase(eng::Ease::InBack);
        });
    }
}

void CityUIManager::SetBuildingSelectionMark(eng::GameObject* button, bool on) const {
    if (!button) return;
    if (eng::GameObject* frame = button->child(0))
        if (eng::GameObject* mark = frame->child(0)) mark->SetActive(on);
}

// Selects a building: moves the mark and the camera, and enables the build button. Call it after
// UpdateContent, not before, because that call drops the selection and replaces the buttons.
void CityUIManager::FocusOnBuilding(int zone, int index, bool smoothMove) {
    currentSelectingBtnIndex = index;
    // Clearing the marks of all the strip's children, instead of remembering the last marked one,
    // leaves at most one mark even after a rebuild.
    if (eng::GameObject* content = scrollViewContent.get())
        for (const auto& button : content->children())
            SetBuildingSelectionMark(button.get(), false);
    auto found = myButtonnDict->find(index);
    if (found != myButtonnDict->end()) SetBuildingSelectionMark(found->second.get(), true);
    eng::Log::Info("Focus on FocusOnBuilding " + std::to_string(index));
    const eng::Vec3 target = CameraTarget(zone, index);
    eng::Log::Info("camPos" + Format(target));
    // The bounds serve the log only; the camera goes to the target whatever they are.
    if (eng::GameObject* building = BuildingObject(zone, index))
        if (eng::Renderer* r = building->GetComponentInChildren<eng::Renderer>()) {
            eng::Rect bounds;
            if (r->GetWorldBounds(bounds)) {
                const eng::Vec2 c = bounds.Center();
                eng::Log::Info("bounds center " + Format({c.x, c.y, 0}) + " size " +
                               Format({bounds.w, bounds.h, 0}));
            }
        }
    if (eng::GameObject* cam = MainCameraObject()) {
        // Stops an earlier move, so that two quick taps do not leave two tweens pulling at the
        // same position.
        eng::Tweens::Kill(cam);
        // OutBack runs slightly past the target before settling on it. Callers pass false where
        // the camera should be in place at once, as after a build.
        if (smoothMove)
            eng::DOMove(cam, target, kFocusDuration)->SetEase(eng::Ease::OutBack);
        else
            cam->transform().SetPosition(target);
    }
    if (CustomButton* b = buildBtn.get()) b->SetEnable();
}

// Moves only the camera: unlike FocusOnBuilding, it leaves the selection, the marks and the build
// button as they are.
void CityUIManager::MoveCameraToThisBuilding(int zoneIndex, int buildingIndex) {
    const eng::Vec3 target = CameraTarget(zoneIndex, buildingIndex);
    eng::Log::Info("camPos" + Format(target));
    if (eng::GameObject* cam = MainCameraObject()) {
        eng::Tweens::Kill(cam);
        cam->transform().SetPosition(target);
    }
}

void CityUIManager::OnClickedBuildBtn() {
    // -1 stands for no selection. The index means something only together with the stored zone, so
    // the pair is checked against the content before the panel is hidden.
    if (currentSelectingBtnIndex < 0) return;
    const int zone = GameBase::CurrentZoneIndex();
    if (!BuildingData(zone, currentSelectingBtnIndex)) return;
    const int level = LevelToOffer(zone, currentSelectingBtnIndex);
    // The popup shows this panel again, both on exit and after a build.
    if (CityMainUI* main = cityMainUI.get()) main->gameObject()->SetActive(false);
    PopupCityBuild* popup = popupCityBuild.get();
    if (!popup) return;
    popup->gameObject()->SetActive(true);
    popup->SetupBuilPopup(zone, currentSelectingBtnIndex, level);
}

// Checks only the range; the level requirement is kept by UpdateContent, which disables the button
// while the next zone is locked.
void CityUIManager::OnClickBtnNext() {
    const int zone = GameBase::CurrentZoneIndex();
    if (zone >= ZoneCount() - 1) return;
    // Stored before the two refresh calls, because both read the zone from GameBase. In the other
    // order they would draw and play the old zone.
    GameBase::SetCurrentZoneIndex(zone + 1);
    UpdateContent();
    UpdateBGSound();
}

void CityUIManager::OnClickBtnPrevious() {
    const int zone = GameBase::CurrentZoneIndex();
    if (zone <= 0) return;
    // The same order holds here: the new zone is stored first and the screen is refreshed from it.
    GameBase::SetCurrentZoneIndex(zone - 1);
    UpdateContent();
    UpdateBGSound();
}

void CityUIManager::GoToHome() {
    // During the first moments of a visit the preload has not begun: begin it now, so Home
    // still leaves instead of doing nothing.
    if (!*async) StartPreload();
    // Allowing activation lets the scene change go ahead, at once or when loading is done. If no
    // load could be started, async is still empty and nothing happens.
    if (*async) (*async)->allowSceneActivation = true;
}

// Ends the tutorial after its one build and offers Continue as the way on. The popup calls this
// after UpdateContent, which makes new cards and may show the next button; called earlier, its
// hiding would be undone.
void CityUIManager::AfterBuildDoneTutorial() {
    for (auto& [index, button] : *myButtonnDict)
        if (button)
            if (CustomButton* b = button->GetComponentInChildren<CustomButton>(true))
                b->gameObject()->SetActive(false);
    // With its cards gone the strip would be an empty panel: it leaves with them.
    if (eng::GameObject* content = scrollViewContent.get()) popupkit::SetActive(content->parent(), false);
    popupkit::SetActive(buildBtn, false);
    popupkit::SetActive(continueBtn, true);
    popupkit::SetActive(nextBtn, false);
    popupkit::SetActive(phaoGiay.get(), true);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayFxSound(SoundType::HURAAAA);
}

// Plays one effect for each renderer of the new step's model that has bounds, placed where it
// meets the ground. The popup calls this after UpdateContent has switched the model on.
void CityUIManager::SpawFXAfterBuild(int zone, int build, int level) {
    eng::GameObject* building = BuildingObject(zone, build);
    eng::GameObject* model = building ? building->child(level) : nullptr;
    if (!model) return;
    eng::Log::Info("FX name" + model->name());
    const uint32_t ground = eng::Layers::GetMask({kCityGroundLayer});
    for (eng::Renderer* r : model->GetComponentsInChildren<eng::Renderer>()) {
        eng::Rect box;
        if (!r->GetWorldBounds(box)) continue;
        const eng::Vec2 c2 = box.Center();
        const eng::Vec3 c{c2.x, c2.y, r->transform().position().z};
        const eng::Vec3 e{box.w * 0.5f, box.h * 0.5f, 0};
        // The bottom centre of the bounds is the fallback when the ray meets no ground. The ray
        // runs from the top edge down by the full height: a box centred at y 3 with height 4 is
        // cast from 5 to 1, and the fallback is y 1.
        eng::Vec3 at{c.x, c.y - e.y, c.z};
        eng::RaycastHit hit;
        if (eng::Physics3D::Raycast({c.x, c.y + e.y, c.z}, {0, -1, 0}, std::fabs(2 * e.y), hit, ground))
            at = hit.point;
        if (FxManager* fx = FxManager::Instance.get())
            fx->SpawnFxBuildSuccess(at, nullptr, 0.5f * e.Length());
    }
}

void CityUIManager::UpdateBGSound() {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) return;
    // Zones after the second have no track of their own, so the music stops instead of carrying on
    // from the zone before.
    switch (GameBase::CurrentZoneIndex()) {
        case 0:
            sound->PlayBackgroundSound(SoundType::BG_CITY_1_VILLA);
            break;
        case 1:
            sound->PlayBackgroundSound(SoundType::BG_CITY_2_RESORT);
            break;
        default:
            sound->StopBackgroundSound();
            break;
    }
}

// Reports the stored zone as it is; if it is out of range, the building list is simply empty.
// BuildingData and BuildingObject need no null test in the loop, because b stays below
// BuildingCount.
nlohmann::json CityUIManager::DumpState() const {
    const int zone = GameBase::CurrentZoneIndex();
    nlohmann::json buildings = nlohmann::json::array();
    for (int b = 0; b < BuildingCount(zone); ++b) {
        nlohmann::json built = nlohmann::json::array();
        // Lists the steps stored as built. A negative-price step that merely stands is not among
        // them, so this can be shorter than the card's count.
        for (size_t l = 0; l < BuildingData(zone, b)->listPrice.size(); ++l)
            if (GameBase::IsThisBuildLevelUnlocked(zone, b, static_cast<int>(l))) built.push_back(l);
        buildings.push_back({{"name", BuildingObject(zone, b)->name()}, {"built", built}});
    }
    // Stays JSON null without a main camera, which keeps that case apart from a camera at the
    // origin.
    nlohmann::json camera = nullptr;
    if (eng::GameObject* cam = MainCameraObject()) {
        const eng::Vec3 p = cam->transform().position();
        camera = {p.x, p.y, p.z};
    }
    nlohmann::json inhabitants = nlohmann::json::array();
    for (const CityCharacter* c : CityCharacter::Live()) {
        const eng::Vec3 p = c->transform().position();
        inhabitants.push_back({{"name", c->gameObject()->name()},
                               {"type", ToString(c->type)},
                               {"state", c->StateName()},
                               {"position", {p.x, p.y, p.z}}});
    }
    return {{"zone", zone},
            {"tutorial", isTriggerTutorial},
            {"selected", currentSelectingBtnIndex},
            {"buildings", buildings},
            {"camera", camera},
            {"inhabitants", inhabitants}};
}
