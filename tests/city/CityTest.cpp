// The city scene: zones and their locks, the building strip, the camera, the build popup and its
// payments, the first-visit tutorial, the build effect, music, camera drag, inhabitants and the
// checks of the scene against the city content.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "city/CameraInPrefab.h"
#include "city/CityCharacter.h"
#include "city/CityCharaterWalk.h"
#include "city/CityDragHanlder.h"
#include "city/CityMainUI.h"
#include "city/CityUIManager.h"
#include "city/PopupCityBuild.h"
#include "core/CityConfig.h"
#include "core/GameBase.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsService.h"
#include "tests/support/FreshState.h"

namespace {

// Time in these tests advances in fixed steps of this length, which makes the delays and movements
// below repeatable.
constexpr float kFrame = 1.0f / 60.0f;

// Gives each test a clean store and a world of its own. A test writes the level, coins or tutorial
// flag it needs first and then calls Open, since the scene reads them while it starts. After that,
// time moves only through Step and Seconds.
class CityTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetStoreAndCaches();
        // Sounds are collected globally, so those left by earlier tests are dropped before any are
        // counted.
        eng::Audio::DrainPlayed();
    }
    void TearDown() override {
        // The world goes first, so that its objects are gone before the caches they were loaded
        // from are cleared.
        world_.reset();
        // The flag is static and outlives the world. It is reset here in case a test ends before
        // the city has taken it.
        GameBase::IsTriggerTutorialCity = false;
        testsupport::ResetStoreAndCaches();
    }
    // Opens the city as the player does (the store already written by the test).
    void Open() {
        world_ = std::make_unique<eng::World>();
        // A failed assertion leaves only this helper and not the test that called it.
        ASSERT_TRUE(eng::SceneManager::LoadNow("City", eng::LoadSceneMode::Single));
        world_->Tick(kFrame);
        ASSERT_TRUE(CityUIManager::Instance);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }
    // Adding one half rounds to the nearest frame: 0.3 s gives 18 frames, even if the float
    // division lands slightly below 18.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame + 0.5f)); }
    CityUIManager& city() { return *CityUIManager::Instance; }
    PopupCityBuild& popup() { return *city().popupCityBuild; }
    // Returns null for a building without an entry in the button dictionary, which is how the
    // decoration test sees that a building has no button.
    eng::GameObject* Button(int building) {
        auto it = city().myButtonnDict->find(building);
        return it == city().myButtonnDict->end() ? nullptr : it->second.get();
    }
    eng::Vec3 CameraPosition() { return eng::Camera::main()->transform().position(); }
    // A private copy of the shipped city content, for tests that change it.
    CityConfig& OwnConfig() {
        // The scene is pointed at the copy, so changes do not reach the cached content. The
        // fixture shares ownership of it; the returned reference holds until the next call or the
        // end of the test. A change becomes visible once the city evaluates its content again, for
        // example through UpdateContent.
        auto copy = std::make_shared<CityConfig>(*city().cityConfig);
        city().cityConfig.Reset(copy, "TestCity");
        config_ = copy;
        return *copy;
    }
    // Counts log entries and not occurrences: an entry that contains the text twice adds one.
    static int CountLog(const std::string& needle) {
        int n = 0;
        for (const auto& l : eng::Log::Captured())
            if (l.text.find(needle) != std::string::npos) ++n;
        return n;
    }
    static int CountPlayed(const std::vector<std::string>& played, const std::string& clip) {
        return static_cast<int>(std::count(played.begin(), played.end(), clip));
    }

    std::unique_ptr<eng::World> world_;
    std::shared_ptr<CityConfig> config_;
};

TEST_F(CityTest, ShippedSceneAgreesWithTheContent) {
    Open();
    EXPECT_TRUE(city().StructureErrors().empty()) << ::testing::PrintToString(city().StructureErrors());
    ASSERT_EQ(city().ZoneCount(), 3);
    for (int z = 0; z < 3; ++z) {
        EXPECT_GE(city().BuildingCount(z), 4);
        for (int b = 0; b < city().BuildingCount(z); ++b) {
            EXPECT_TRUE(city().HasButton(z, b));
            // A camera target without an anchor falls back to x = 0, so zero is refused as a sign
            // of a lost anchor. Building 2 may really stand at 0, as the camera positions -5, 5
            // and 10 of its neighbours 1, 3 and 4 suggest, and is compared with 1 instead.
            EXPECT_NE(city().CameraTarget(z, b).x, 0.0f + (b == 2 ? 1.0f : 0.0f)) << z << "/" << b;
        }
    }
    // The tutorial building can be built by a player who has nothing.
    EXPECT_EQ(city().cityConfig->listZone[0].listBuilding[3].listPrice[0], 0);
    // Authoring cameras inside the inhabitant templates never render.
    for (const CityCharacter* c : CityCharacter::Live())
        if (eng::GameObject* cam = c->gameObject()->FindChild("AuthoringCamera")) {
            EXPECT_FALSE(cam->activeSelf());
        }
}

TEST_F(CityTest, StructureErrorsNameWhatDiffers) {
    Open();
    CityConfig& config = OwnConfig();
    // Three separate mismatches are made: zone 1 keeps 5 objects for 4 buildings, one building
    // gets a fifth price for its 4 models, and one of the 3 camera anchors is dropped.
    config.listZone[1].listBuilding.pop_back();
    config.listZone[2].listBuilding[0].listPrice.push_back(5000);  // a step without a model
    city().zoneCamPos.pop_back();
    const auto errors = city().StructureErrors();
    auto has = [&](const std::string& text) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("2 camera anchors but 3 zone objects"));
    EXPECT_TRUE(has("zone 1 (Zone1) has 5 building objects but 4 buildings"));
    EXPECT_TRUE(has("zone 2 building 0 (Bank) has 4 step models but 5 priced steps"));
    config.listZone.pop_back();
    // With a zone removed from the content as well, the difference in zone counts has to be the
    // first error reported.
    EXPECT_TRUE(city().StructureErrors().front().find("3 zone objects but 2 zones") != std::string::npos);
    // The screen keeps to what both have instead of reading past either.
    EXPECT_EQ(city().ZoneCount(), 2);
    // The smaller number counts: 5 objects and 4 configured buildings give 4.
    EXPECT_EQ(city().BuildingCount(1), 4);
    GameBase::SetCurrentZoneIndex(7);  // a damaged store
    city().UpdateContent();
    // The stored index 7 is brought down to the last zone that both sides have, which is 1 of 2,
    // and the corrected value is written back.
    EXPECT_EQ(GameBase::CurrentZoneIndex(), 1);
    EXPECT_TRUE(city().zoneList[1]->activeSelf());
}

TEST_F(CityTest, ZoneButtonsFollowTheLevelAndTheEnds) {
    // A null label means that no lock text is checked for that case.
    struct Case {
        int zone, level;
        bool prev, next, nextEnabled;
        const char* label;
    };
    const Case cases[] = {
        {0, 12, false, true, false, "LV12"},  // at the unlock level the next zone is still closed
        {0, 13, false, true, true, nullptr},
        {1, 25, true, true, false, "LV25"},
        {2, 99, true, false, false, nullptr},  // the last zone has no next
    };
    Open();
    for (const Case& c : cases) {
        GameBase::SetCurrentZoneIndex(c.zone);
        GameBase::SetCurrentLevel(c.level);
        // The level and the zone are read from the store, so they must be written before this call
        // for the buttons to follow them.
        city().UpdateContent();
        EXPECT_EQ(city().previosdBtn->gameObject()->activeSelf(), c.prev) << c.zone << "/" << c.level;
        eng::GameObject* next = city().nextBtn->gameObject();
        ASSERT_EQ(next->activeSelf(), c.next) << c.zone << "/" << c.level;
        // In the last zone the button is hidden, and its lock and label have no meaning there.
        if (!c.next) continue;
        EXPECT_EQ(city().nextBtn->interactable(), c.nextEnabled);
        // The first child is the look of the open button and the second that of the locked one;
        // exactly one of them may be on.
        EXPECT_EQ(next->child(0)->activeSelf(), c.nextEnabled);
        EXPECT_EQ(next->child(1)->activeSelf(), !c.nextEnabled);
        if (c.label) {
            EXPECT_EQ(next->child(1)->child(2)->GetComponentInChildren<eng::Text>()->text, c.label);
        }
    }
    // Next and previous store the zone shown and show it.
    GameBase::SetCurrentZoneIndex(0);
    // Level 13 is the first one above the unlock level 12, so zone 1 can be entered.
    GameBase::SetCurrentLevel(13);
    city().UpdateContent();
    city().OnClickBtnNext();
    EXPECT_EQ(GameBase::CurrentZoneIndex(), 1);
    EXPECT_TRUE(city().zoneList[1]->activeSelf());
    EXPECT_FALSE(city().zoneList[0]->activeSelf());
    city().OnClickBtnPrevious();
    city().OnClickBtnPrevious();  // nothing before zone 0
    EXPECT_EQ(GameBase::CurrentZoneIndex(), 0);
    // The zone shown again brings its inhabitants back in their poses.
    Seconds(0.2f);
    // Without this check an empty list would let the loop below pass with nothing examined.
    ASSERT_FALSE(CityCharacter::Live().empty());
    for (const CityCharacter* c : CityCharacter::Live()) {
        EXPECT_TRUE(c->gameObject()->IsChildOf(eng::GameObject::Find("Scenery0"))) << c->gameObject()->name();
        // Inhabitants of the other types must be back in their own pose after being hidden, not in
        // the plain "idle" state.
        if (c->type != NpcType::Idle) {
            EXPECT_NE(c->StateName(), "idle") << c->gameObject()->name();
        }
    }
}

TEST_F(CityTest, BuildingsShowTheirBuiltStepsAndButtonsTheirIcon) {
    Open();
    CityConfig& config = OwnConfig();
    // A separate sprite for each step lets the test tell by pointer which picture a button shows.
    std::vector<std::shared_ptr<eng::Sprite>> icons;
    for (int l = 0; l < 4; ++l)
        icons.push_back(eng::MakeSolidSprite(4, 4, eng::Color::White(), 100, "icon" + std::to_string(l)));
    auto& shop = config.listZone[0].listBuilding[0];
    for (int l = 0; l < 4; ++l)
        shop.listIcon[l].Reset(icons[l], "icon" + std::to_string(l));
    // A price of -1 for all four steps makes the building decoration: it gets no button, and its
    // steps are all visible from the start.
    config.listZone[0].listBuilding[4].listPrice = {-1, -1, -1, -1};  // decoration only
    auto iconOf = [&](int b) {
        return Button(b)->child(0)->child(1)->GetComponent<eng::Image>()->sprite.get();
    };

    // Open has already drawn the strip from the shipped content, so it must be drawn again from
    // the changed copy.
    city().UpdateContent();
    EXPECT_EQ(iconOf(0), icons[0].get());  // nothing built: the first step's picture
    EXPECT_EQ(Button(4), nullptr);
    for (int l = 0; l < 4; ++l)
        EXPECT_TRUE(city().BuildingObject(0, 4)->child(l)->activeSelf());

    // Steps 0 and 2 are built and step 1 is left out on purpose. The icon follows the highest
    // built step, 2, the models follow each step's own state, and the next offer is the first gap,
    // 1.
    GameBase::SetUnlockThisBuildLevel(0, 0, 0);
    GameBase::SetUnlockThisBuildLevel(0, 0, 2);
    city().UpdateContent();
    EXPECT_EQ(iconOf(0), icons[2].get());
    const eng::GameObject* shopObject = city().BuildingObject(0, 0);
    EXPECT_TRUE(shopObject->child(0)->activeSelf());
    EXPECT_FALSE(shopObject->child(1)->activeSelf());
    EXPECT_TRUE(shopObject->child(2)->activeSelf());
    EXPECT_FALSE(shopObject->child(3)->activeSelf());
    EXPECT_EQ(city().LevelToOffer(0, 0), 1);
    for (int l = 0; l < 4; ++l)
        GameBase::SetUnlockThisBuildLevel(0, 0, l);
    EXPECT_EQ(city().LevelToOffer(0, 0), 3);  // complete: the last step
}

TEST_F(CityTest, FocusSelectsAndMovesTheCameraAndSwitchingZonesRetiresButtons) {
    Open();
    // Entries from opening the scene are cleared, so the matches below can come only from this
    // focus call.
    eng::Log::ClearCapture();
    city().FocusOnBuilding(0, 1, true);
    EXPECT_TRUE(eng::Log::Contains("Focus on FocusOnBuilding 1"));
    EXPECT_TRUE(eng::Log::Contains("camPos(-5.00, -0.10, -10.00)"));
    EXPECT_EQ(city().currentSelectingBtnIndex, 1);
    EXPECT_TRUE(city().buildBtn->interactable());
    EXPECT_TRUE(Button(1)->child(0)->child(0)->activeSelf());
    EXPECT_FALSE(Button(0)->child(0)->child(0)->activeSelf());
    EXPECT_NE(CameraPosition().x, -5.0f);  // on its way: 0.25 s with an overshoot
    // 0.3 s is 18 frames and lies past the 0.25 s glide, so the overshoot has settled.
    Seconds(0.3f);
    EXPECT_NEAR(CameraPosition().x, -5.0f, 1e-4);

    city().FocusOnBuilding(0, 4, false);  // at once
    EXPECT_NEAR(CameraPosition().x, 10.0f, 1e-4);
    EXPECT_FALSE(Button(1)->child(0)->child(0)->activeSelf());
    // Without a "camPos" child the camera goes to (0, 0, -10).
    city().BuildingObject(0, 2)->FindChild("camPos")->SetName("elsewhere");
    city().MoveCameraToThisBuilding(0, 2);
    EXPECT_EQ(CameraPosition(), eng::Vec3(0, 0, -10));
    EXPECT_EQ(city().currentSelectingBtnIndex, 4);  // moving the camera selects nothing

    // A zone switch clears the selection and removes the old buttons from view at once; they
    // go 0.1 s, 1.1 s, 2.1 s … later.
    GameBase::SetCurrentLevel(50);
    // These references do not keep the buttons alive and turn false once an object is destroyed.
    // They are collected before the switch, because the strip is filled anew for the next zone.
    std::vector<eng::Ref<eng::GameObject>> old;
    for (const auto& b : city().scrollViewContent->children())
        old.emplace_back(b.get());
    city().OnClickBtnNext();
    EXPECT_EQ(city().currentSelectingBtnIndex, -1);
    EXPECT_FALSE(city().buildBtn->interactable());
    for (const auto& b : old)
        EXPECT_FALSE(b->activeSelf());
    // With nothing selected in the new zone, the camera stands at that zone's own anchor.
    EXPECT_EQ(CameraPosition(), city().zoneCamPos[1]->transform().position());
    // 0.15 s is past the first removal at 0.1 s and before the second at 1.1 s. The further second
    // below makes 1.15 s, still short of the third at 2.1 s.
    Seconds(0.15f);
    EXPECT_FALSE(old[0]);
    EXPECT_TRUE(old[1]);
    Seconds(1.0f);
    EXPECT_FALSE(old[1]);
    EXPECT_TRUE(old[2]);
}

TEST_F(CityTest, BuildPopupOffersTheNextStepAndTakesCoins) {
    // The price chooses the label and the video offer: 0 shows FREE and hides the video group,
    // 1500 shows the number, and -1 shows FREE but keeps the video group.
    struct Case {
        int building;
        int price;
        const char* label;
        bool ads;
    };
    const Case cases[] = {{3, 0, "FREE", false}, {1, 1500, "1500", true}, {2, -1, "FREE", true}};
    for (const Case& c : cases) {
        Open();
        // In a fresh store no step is built, so the popup offers step 0 and this is the price that
        // counts.
        OwnConfig().listZone[0].listBuilding[c.building].listPrice[0] = c.price;
        GameBase::SetTotalCoins(2000);
        city().FocusOnBuilding(0, c.building, false);
        city().OnClickedBuildBtn();
        ASSERT_TRUE(popup().gameObject()->activeSelf());
        EXPECT_FALSE(city().cityMainUI->gameObject()->activeSelf());
        EXPECT_EQ(popup().level, 0);
        EXPECT_EQ(popup().normalPrice1Txt->text, c.label) << c.price;
        EXPECT_EQ(popup().normalPrice2Txt->text, c.label);
        EXPECT_EQ(popup().adPriceTxt->text, "GET");
        EXPECT_EQ(popup().adsBtnGroup->activeSelf(), c.ads) << c.price;
        EXPECT_TRUE(popup().buyPanel->activeSelf());
        EXPECT_FALSE(popup().completePanel->activeSelf());
        popup().OnClickedBtnBuyNormal();
        // A negative price costs nothing and never pays the player.
        EXPECT_EQ(GameBase::TotalCoins(), 2000 - std::max(c.price, 0)) << c.price;
        EXPECT_TRUE(GameBase::IsThisBuildLevelUnlocked(0, c.building, 0));
        EXPECT_FALSE(popup().gameObject()->activeSelf());
        EXPECT_TRUE(city().cityMainUI->gameObject()->activeSelf());
        EXPECT_EQ(city().moneyTxt->Value(), GameBase::TotalCoins());
        EXPECT_EQ(city().currentSelectingBtnIndex, c.building);  // selected again, camera on it
        EXPECT_TRUE(city().BuildingObject(0, c.building)->child(0)->activeSelf());
        // Open builds the new world before its assignment destroys the old one. Releasing it here
        // keeps two cities from existing together and lets the store be reset for the next case.
        world_.reset();
        testsupport::ResetStoreAndCaches();
    }
}

TEST_F(CityTest, TooFewCoinsBuildNothingAndACompleteBuildingShowsItsPanel) {
    GameBase::SetTotalCoins(99);
    Open();
    city().FocusOnBuilding(0, 0, false);
    city().OnClickedBuildBtn();
    // The purchase must fail as a whole: no coins taken, no step stored, and the popup left open
    // for the player to close.
    popup().OnClickedBtnBuyNormal();
    EXPECT_EQ(GameBase::TotalCoins(), 99);
    EXPECT_FALSE(GameBase::IsThisBuildLevelUnlocked(0, 0, 0));
    EXPECT_TRUE(popup().gameObject()->activeSelf());
    popup().OnClickBtnExit();
    EXPECT_FALSE(popup().gameObject()->activeSelf());
    EXPECT_TRUE(city().cityMainUI->gameObject()->activeSelf());

    for (int l = 0; l < 4; ++l)
        GameBase::SetUnlockThisBuildLevel(0, 0, l);
    // The selection is cleared by hand, since the building was focused earlier in this test.
    city().currentSelectingBtnIndex = -1;
    city().OnClickedBuildBtn();  // nothing selected: nothing happens
    EXPECT_FALSE(popup().gameObject()->activeSelf());
    city().FocusOnBuilding(0, 0, false);
    city().OnClickedBuildBtn();
    // With all four steps built the popup stays on the last one, index 3, and shows the complete
    // panel in place of the buy panel.
    EXPECT_EQ(popup().level, 3);
    EXPECT_TRUE(popup().completePanel->activeSelf());
    EXPECT_FALSE(popup().buyPanel->activeSelf());
    const float angle = popup().imgFlare->transform().localEulerAngles().z;
    Seconds(1.0f);
    EXPECT_NE(popup().imgFlare->transform().localEulerAngles().z, angle);  // the flare turns
}

TEST_F(CityTest, BuildByVideoAndTheFirstBuildFunnel) {
    Open();
    // The test adds the ad service itself and sets its loaded flag directly, so no real ad is
    // involved. The video button must follow that flag within a frame.
    auto* ads = eng::GameObject::Create("AdServices")->AddComponent<AdManager>();
    ads->AdRewardIsLoaded = false;
    city().FocusOnBuilding(0, 0, false);
    city().OnClickedBuildBtn();
    Step(1);
    EXPECT_FALSE(popup().videoBtn->interactable());  // no video ready
    ads->AdRewardIsLoaded = true;
    Step(1);
    EXPECT_TRUE(popup().videoBtn->interactable());
    popup().OnClickedBtnBuyAds();
    popup().OnClickedBtnBuyAds();  // a second tap subscribes nothing more
    EXPECT_EQ(ads->adsRewardCallback.Count(), 1u);
    eng::Log::ClearCapture();
    // Invoking the callback stands for a video watched to its end. The build follows after a short
    // delay: it is not there after 0.05 s but is there after 0.15 s in total.
    ads->adsRewardCallback.Invoke();
    Seconds(0.05f);
    EXPECT_FALSE(GameBase::IsThisBuildLevelUnlocked(0, 0, 0));
    Seconds(0.1f);
    EXPECT_TRUE(GameBase::IsThisBuildLevelUnlocked(0, 0, 0));
    EXPECT_EQ(GameBase::TotalCoins(), 0);  // a video build costs nothing
    // The reward handler has to be removed once used; otherwise the reward of a later video would
    // reach this popup again.
    EXPECT_FALSE(ads->adsRewardCallback.HasHandlers());
    EXPECT_EQ(CountLog("LogEventOnFirstBuildNotByTutInCity"), 1);
    EXPECT_EQ(GameBase::CityFirstBuildNotByTut(), 1);
    EXPECT_FALSE(ads->updateVideoBtns.Contains(&popup(), PopupCityBuild::kVideoBtnHandler));

    // Later builds log no funnel again.
    GameBase::SetTotalCoins(1000);
    city().FocusOnBuilding(0, 0, false);
    city().OnClickedBuildBtn();
    popup().OnClickedBtnBuyNormal();
    EXPECT_TRUE(GameBase::IsThisBuildLevelUnlocked(0, 0, 1));
    // The log was not cleared in between, so a count of 1 proves that the second build added no
    // entry.
    EXPECT_EQ(CountLog("LogEventOnFirstBuildNotByTutInCity"), 1);
    // The build effect rose from the ground for each piece of the new step.
    EXPECT_TRUE(eng::Log::Contains("FX nameWalls"));
}

TEST_F(CityTest, TutorialVisitBuildsBuildingThreeThenContinues) {
    // The flag must be set before the scene loads. The city takes it over into its own
    // isTriggerTutorial and clears the static one, so the next visit is an ordinary one.
    GameBase::IsTriggerTutorialCity = true;
    GameBase::SetCurrentLevel(5);
    Open();
    EXPECT_FALSE(GameBase::IsTriggerTutorialCity);
    EXPECT_TRUE(city().isTriggerTutorial);
    EXPECT_TRUE(eng::Log::Contains("IsTriggerTutorialCity"));
    EXPECT_FALSE(city().homeBtn->gameObject()->activeSelf());
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(Button(b)->GetComponent<CustomButton>()->interactable(), b == 3) << b;
    // The tutorial selects building 3 by itself and places the camera on it at once, without a
    // glide.
    EXPECT_EQ(city().currentSelectingBtnIndex, 3);
    EXPECT_NEAR(CameraPosition().x, 5.0f, 1e-4);
    EXPECT_TRUE(city().arrow->activeSelf());
    EXPECT_TRUE(city().darkPanel->activeSelf());
    // DrainPlayed also empties the list, so the later drain in this test sees only sounds played
    // after this point.
    EXPECT_EQ(CountPlayed(eng::Audio::DrainPlayed(), "city_tut_start"), 1);

    city().OnClickedBuildBtn();
    // The way out is hidden during the tutorial, which leaves building as the step to take.
    EXPECT_FALSE(popup().backButton->activeSelf());
    EXPECT_TRUE(popup().buyPanel->FindChild("arrow")->activeSelf());
    EXPECT_FALSE(city().arrow->activeSelf());
    EXPECT_FALSE(city().darkPanel->activeSelf());
    // The step is free here too, but the tutorial says BUILD instead of FREE and hides the coin
    // icon beside it.
    EXPECT_EQ(popup().normalPrice2Txt->text, "BUILD");
    EXPECT_FALSE(popup().normalPrice2Txt->gameObject()->parent()->FindChild("icoMoney")->activeSelf());
    popup().OnClickedBtnBuyNormal();

    EXPECT_TRUE(GameBase::IsThisBuildLevelUnlocked(0, 3, 0));
    EXPECT_EQ(GameBase::CityFirstBuildNotByTut(), 0);  // a tutorial build is not the first build
    EXPECT_TRUE(city().continueBtn->gameObject()->activeSelf());
    EXPECT_FALSE(city().buildBtn->gameObject()->activeSelf());
    EXPECT_FALSE(city().nextBtn->gameObject()->activeSelf());
    EXPECT_TRUE(city().phaoGiay->activeSelf());
    for (int b = 0; b < 5; ++b)
        EXPECT_FALSE(Button(b)->activeSelf());
    EXPECT_EQ(CountPlayed(eng::Audio::DrainPlayed(), "huraaaa"), 1);

    // Continue hands over to the preloaded game, once however often it is tapped.
    Seconds(0.2f);
    ASSERT_TRUE(*city().async);
    // The game scene is loaded ahead but held back; it may take over only once the player
    // continues.
    EXPECT_FALSE((*city().async)->allowSceneActivation);
    eng::Log::ClearCapture();
    // Three taps in a row, the last on another button, must count as one departure: the funnel
    // entry is logged a single time.
    city().cityMainUI->OnClickedBtnContinue();
    city().cityMainUI->OnClickedBtnContinue();
    city().cityMainUI->OnClickedBtnHome();
    EXPECT_TRUE((*city().async)->allowSceneActivation);
    EXPECT_EQ(CountLog("LogEventOnPassTutorialInCity"), 1);
    // Once allowed, the scene change needs some frames to complete, and ten are granted here.
    Step(10);
    ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "GamePlay");
}

TEST_F(CityTest, HomeInTheFirstMomentsStillLeavesAndEachZoneHasItsMusic) {
    Open();
    EXPECT_FALSE(*city().async);  // the preload begins 0.1 s into the visit
    const std::pair<int, const char*> music[] = {{0, "bg_city_1_villa"}, {1, "bg_city_2_resort"}};
    for (const auto& [zone, clip] : music) {
        // Opening the city and the previous pass may already have played music, so the list is
        // emptied before each look.
        eng::Audio::DrainPlayed();
        GameBase::SetCurrentZoneIndex(zone);
        city().UpdateBGSound();
        EXPECT_EQ(CountPlayed(eng::Audio::DrainPlayed(), clip), 1) << zone;
    }
    eng::Audio::DrainPlayed();
    GameBase::SetCurrentZoneIndex(2);
    city().UpdateBGSound();
    // Zone 2 has no music in this content, and updating the sound there must start nothing.
    EXPECT_TRUE(eng::Audio::DrainPlayed().empty());

    // No preload exists yet, so the button has to start the load itself and allow its activation
    // straight away.
    city().cityMainUI->OnClickedBtnHome();
    ASSERT_TRUE(*city().async);
    EXPECT_TRUE((*city().async)->allowSceneActivation);
    Step(10);
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "GamePlay");
}

TEST_F(CityTest, BuildEffectStandsOnTheGroundOrTheBottomOfThePiece) {
    Open();
    // Child 0 holds the pieces of step 0. It is switched on by hand because nothing has been built
    // in this store.
    eng::GameObject* foundations = city().BuildingObject(0, 0)->child(0);
    foundations->SetActive(true);
    eng::GameObject* slab = foundations->FindChild("Slab");
    ASSERT_NE(slab, nullptr);
    // Whether an effect stands at (the slab's x, y); the effects are cleared for the next look.
    auto effectAt = [&](float y) {
        bool found = false;
        for (const auto& root : eng::SceneManager::GetActiveScene()->roots())
            if (root->name().find("Fx_BuildSuccess") == 0 && root->activeSelf()) {
                const eng::Vec3 p = root->transform().position();
                // Each effect found is hidden after its position is copied, and the loop does not
                // stop at a match. The next call then sees only effects spawned after this one.
                root->SetActive(false);
                found = found || (std::fabs(p.x - slab->transform().position().x) < 1e-3f &&
                                  std::fabs(p.y - y) < 1e-3f);
            }
        return found;
    };
    eng::Rect box;
    // The slab's box reaches into the ground: its effect stands on the ground's top.
    city().SpawFXAfterBuild(0, 0, 0);
    EXPECT_TRUE(effectAt(-2.6f));
    // Lifted above the ground by more than its own height, it falls back to its box's bottom.
    slab->transform().SetPosition({-10, 0, 0});
    // The bounds are read after the move, since the expected height is the bottom of the box in
    // its new place.
    ASSERT_TRUE(slab->GetComponent<eng::Renderer>()->GetWorldBounds(box));
    city().SpawFXAfterBuild(0, 0, 0);
    EXPECT_TRUE(effectAt(box.y));
    EXPECT_FALSE(effectAt(-2.6f));
    EXPECT_TRUE(eng::Log::Contains("FX nameFoundations"));
}

TEST_F(CityTest, DraggingStopsAtTheZoneEdgesAndContinuesFromThere) {
    Open();
    auto* drag = eng::GameObject::FindObjectOfType<CityDragHanlder>();
    ASSERT_NE(drag, nullptr);
    eng::Camera* cam = eng::Camera::main();
    // Converts world units into pixels, so the finger movements below can be given as distances in
    // the world.
    const float ppu = cam->UnitsToPixels();
    eng::Input::InjectPointerMove({540, 960});
    // One frame passes before the drag starts, so that the grabbed point is the new pointer
    // position.
    Step(1);
    drag->StartDrag();
    eng::Input::InjectPointerMove({540 + 2 * ppu, 960});  // the finger moves 2 units right
    Step(2);
    EXPECT_NEAR(CameraPosition().x, -2.0f, 1e-3);  // the grabbed point stays under the finger
    // A movement of 30 units goes far past both limits. Screen y grows downward, so the smaller y
    // moves the finger up and the camera down, to the left and bottom edges of zone 0.
    eng::Input::InjectPointerMove({540 + 30 * ppu, 960 - 30 * ppu});
    Step(2);
    const ClampCam& r = drag->listClampCam[0];
    EXPECT_NEAR(CameraPosition().x, r.topLeft.x, 1e-3);
    EXPECT_NEAR(CameraPosition().y, r.bottomRight.y, 1e-3);
    EXPECT_NEAR(CameraPosition().z, -10.0f, 1e-4);
    drag->StopDrag();
    eng::Input::InjectPointerMove({540, 960});
    Step(2);
    EXPECT_NEAR(CameraPosition().x, r.topLeft.x, 1e-3);  // released: the camera stays
    drag->StartDrag();
    eng::Input::InjectPointerMove({540 - 3 * ppu, 960});
    Step(2);
    // Three units of finger movement to the left bring the camera exactly three units back from
    // the edge. The distance dragged past the limit earlier is not carried over.
    EXPECT_NEAR(CameraPosition().x, r.topLeft.x + 3, 1e-3);
    drag->StopDrag();
}

TEST_F(CityTest, TappedInhabitantsGreetOnceWithABubble) {
    Open();
    // Despite its name this holds an inhabitant of type Sit, the last one in the list, whose
    // resting state is "city_sit".
    CityCharacter* idle = nullptr;
    for (CityCharacter* c : CityCharacter::Live())
        if (c->type == NpcType::Sit) idle = c;
    ASSERT_NE(idle, nullptr);
    Seconds(0.6f);  // popped in
    EXPECT_EQ(idle->StateName(), "city_sit");
    // The camera is placed at once, because the screen point computed next is valid only while the
    // camera stays where it is.
    city().FocusOnBuilding(0, 2, false);
    auto* drag = eng::GameObject::FindObjectOfType<CityDragHanlder>();
    // The tap is aimed 0.4 units above the inhabitant's position, so that it lands on the figure.
    const eng::Vec2 at =
        eng::Camera::main()->WorldToScreen(idle->transform().position() + eng::Vec3{0, 0.4f, 0});
    eng::Input::InjectPointerMove(at);
    Step(1);
    eng::Audio::DrainPlayed();
    drag->OnTap();
    Step(2);
    // The second tap comes during the greeting and must add no second voice clip.
    drag->OnTap();  // already greeting
    EXPECT_EQ(CountPlayed(eng::Audio::DrainPlayed(), "city_hello_voice"), 1);
    EXPECT_EQ(idle->StateName(), CityCharacter::kGreetingState);
    ASSERT_NE(idle->gameObject()->FindChild("CityBubbleMessage(Clone)"), nullptr);
    Seconds(2.3f);  // the greeting's 1.6 s and the bubble's way out
    EXPECT_EQ(idle->gameObject()->FindChild("CityBubbleMessage(Clone)"), nullptr);
    EXPECT_EQ(idle->StateName(), "city_sit");  // back to its pose

    // A tap on the sky greets nobody.
    eng::Input::InjectPointerMove({540, 200});
    Step(1);
    drag->OnTap();
    EXPECT_TRUE(eng::Audio::DrainPlayed().empty());
}

TEST_F(CityTest, WalkersLoopTheirWaypointsAndPauseEverySixth) {
    // The angles are in degrees and run from 0 down to -180 as the direction turns from +x to -x.
    EXPECT_FLOAT_EQ(CityCharaterWalk::FacingAngle(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(CityCharaterWalk::FacingAngle(0, 1), -90.0f);
    EXPECT_FLOAT_EQ(CityCharaterWalk::FacingAngle(-1, 0), -180.0f);  // π − a towards −x
    Open();
    eng::GameObject* holder = eng::GameObject::Create("Holder");
    eng::GameObject* way = eng::GameObject::Create("Way", holder);
    for (int i = 0; i < 3; ++i)
        eng::GameObject::Create("P" + std::to_string(i), way)->transform().SetLocalPosition({i * 0.1f, 0, 0});
    auto templ = eng::Resources::LoadTemplate("CityNpc");
    ASSERT_TRUE(templ);
    eng::InstantiateOptions o;
    o.parent = holder;
    // The holder is inactive while the walker is put together, so its components start only when
    // it is shown again below, with the controller, path and speed already set.
    holder->SetActive(false);
    eng::GameObject* npc = eng::Instantiate(templ.get(), o);
    npc->GetComponentInChildren<eng::Animator>(true)->controller = eng::AssetRef<eng::AnimatorController>(
        eng::Assets::Get<eng::AnimatorController>("CityNpc_Walk"), "CityNpc_Walk");
    auto* walker = npc->AddComponent<CityCharaterWalk>();
    walker->type = NpcType::Walk;
    walker->way = way;
    walker->speed = 6;  // a waypoint every second frame
    walker->needBreak = true;
    holder->SetActive(true);
    ASSERT_EQ(walker->_points.size(), 3u);
    // The walker starts on waypoint 0, so the first one it heads for is 1.
    EXPECT_EQ(walker->_nextPoint, 1);
    Step(2);
    int reached = 0, lastNext = walker->_nextPoint;
    // The limit of 200 frames ends the loop even if the walker never pauses; the count below would
    // then fail instead of the test hanging.
    for (int frame = 0; frame < 200 && walker->StateName() != "idle"; ++frame) {
        Step(1);
        if (walker->_nextPoint != lastNext) ++reached, lastNext = walker->_nextPoint;
    }
    // The target changes 1, 2, 0, 1, 2, 0, 1: six waypoints reached on a loop of three, which
    // brings it back to 1.
    EXPECT_EQ(reached, 6);
    EXPECT_EQ(walker->_nBreakPoint, 0);
    EXPECT_EQ(walker->_nextPoint, 1);  // wrapped round the loop twice
    const eng::Vec3 pausedAt = npc->transform().position();
    // 4.5 s lies inside the pause of 5 s, and the 0.55 s added below passes its end.
    Seconds(4.5f);
    EXPECT_EQ(npc->transform().position(), pausedAt);
    Seconds(0.55f);
    EXPECT_EQ(walker->StateName(), "city_walk");  // 5 s later it walks on
    EXPECT_NE(npc->transform().position(), pausedAt);
    // Shown again, it starts over from its first waypoint.
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(npc->transform().position(), way->child(0)->transform().position());
    EXPECT_EQ(walker->_nBreakPoint, 0);
}

TEST_F(CityTest, BuildsAndTheTutorialReportTheirEventsOnPhones) {
    // The events under test are reported on phones, so the platform is switched before the scene
    // opens.
    eng::Platform::SetKind(eng::Platform::Kind::Android);
    AnalyticsService::Reset();
    GameBase::IsTriggerTutorialCity = true;
    Open();
    // No focus call is needed, as the tutorial has already selected building 3. The later build of
    // its next step selects it explicitly.
    city().OnClickedBuildBtn();
    popup().OnClickedBtnBuyNormal();  // building 3, step 0, free
    GameBase::SetTotalCoins(1000);
    city().FocusOnBuilding(0, 3, false);
    city().OnClickedBuildBtn();
    popup().OnClickedBtnBuyNormal();
    city().cityMainUI->OnClickedBtnContinue();
    const auto events = AnalyticsService::Drain();
    // The platform is set back before the first check that could end the test early, so later
    // tests do not run as a phone.
    eng::Platform::SetKind(eng::Platform::Kind::Desktop);
    std::vector<std::string> names;
    for (const auto& e : events)
        names.push_back(e.name);
    // Both builds of the tutorial visit report; neither is the first build outside it.
    EXPECT_EQ(names, (std::vector<std::string>{"on_city_build_success", "on_city_build_success",
                                               "on_pass_tutorial_in_city_funnel"}));
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(events[1].parameters.size(), 1u);
    EXPECT_EQ(events[1].parameters[0].name, "city_build_success");
    // Zone, building and step all count from zero: the second build of building 3 is reported as
    // level 1.
    EXPECT_EQ(AnalyticsService::ValueText(events[1].parameters[0].value), "zone-0_building-3_level-1");
}

TEST_F(CityTest, BubblesGoWithTheirZoneAndAuthoringCamerasReportTheirView) {
    GameBase::SetCurrentLevel(50);
    Open();
    // The inhabitants first need time to appear before one of them can greet.
    Seconds(0.6f);
    CityCharacter* first = CityCharacter::Live().front();
    first->DoWaveHand();
    ASSERT_NE(first->gameObject()->FindChild("CityBubbleMessage(Clone)"), nullptr);
    city().OnClickBtnNext();
    // The bubble must go with the hidden zone within two frames, without waiting for the greeting
    // to run out.
    Step(2);
    EXPECT_EQ(first->gameObject()->FindChild("CityBubbleMessage(Clone)"), nullptr);

    eng::GameObject* holder = eng::GameObject::Create("AuthoringCamera");
    holder->transform().SetPosition({1, 2, -10});
    // The object is inactive while its camera is set up, so the component's start, which switches
    // the object off again, happens at the activation below.
    holder->SetActive(false);
    auto* cam = holder->AddComponent<eng::Camera>();
    cam->orthographicSize = 5;
    auto* authoring = holder->AddComponent<CameraInPrefab>();
    holder->SetActive(true);  // created: it switches itself off
    EXPECT_FALSE(holder->activeSelf());
    std::array<eng::Vec3, 4> corners{};
    authoring->CalculateFrustumCorners(0, corners);
    // Half the height is 5, so half the width is 5 × 1080 / 1920 = 2.8125. Around the centre (1,
    // 2) the view runs from -1.8125 to 3.8125 in x and from -3 to 7 in y.
    const float halfWidth = 5.0f * 1080 / 1920;
    // The order is part of the result: bottom left, top left, top right, bottom right, all on the
    // plane z = 0.
    const eng::Vec3 expected[4] = {
        {1 - halfWidth, -3, 0}, {1 - halfWidth, 7, 0}, {1 + halfWidth, 7, 0}, {1 + halfWidth, -3, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3) << i;
        EXPECT_NEAR(corners[i].z, 0, 1e-4) << i;
    }
}

}  // namespace
