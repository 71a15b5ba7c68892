// The skin shop in the gameplay scene: tile states for every kind of entry, previewing and
// wearing, buying with coins, unlocking by video, the video buttons' refresh, the preview that
// turns under a press and swings back, the page dots, leaving through the fader, the avatars
// drawn from the models, and the whole road in the real executable.
#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/ShopConfig.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/VectorIcon.h"
#include "gameplay/Character.h"
#include "services/AdManager.h"
#include "services/AnalyticsService.h"
#include "tests/support/HeadlessRun.h"
#include "ui/MyPagination.h"
#include "ui/PopupSkinShop.h"
#include "ui/SkinShopRotationZone.h"
#include "ui/UiManager.h"

namespace {

class PopupSkinShopTest : public PlayingLevelTest {
protected:
    void SetUp() override {
        PlayingLevelTest::SetUp();
        ASSERT_TRUE(UiManager::Instance);
        shop_ = dynamic_cast<PopupSkinShop*>(UiManager::Instance->popupSkinShop.get());
        ASSERT_NE(shop_, nullptr) << "the scene has no skin shop";
        ASSERT_TRUE(shop_->shopConfig);
        // As on the home screen between games.
        GameManager::Instance->currentGameState = GameState::PREPARE;
        eng::Time::SetTimeScale(1);
        GameBase::SetOwnedSkin(1, true);
        GameBase::SetOwnedCarSkin(1, true);
        GameBase::SetSelectingSkin(1);
        GameBase::SetSelectingCarSkin(1);
        eng::Platform::SetKind(eng::Platform::Kind::Android);  // analytics only send on a phone
        AnalyticsService::Reset();
    }
    void TearDown() override {
        eng::Platform::SetKind(eng::Platform::Kind::Desktop);
        PlayingLevelTest::TearDown();
    }

    AdManager* AddAdFacade() {
        auto* ads = eng::GameObject::Create("AdServices")->AddComponent<AdManager>();
        ads->AdRewardIsLoaded = true;
        return ads;
    }
    void Seconds(float s) { Step(static_cast<int>(s / kFrame) + 1); }

    eng::GameObject* Suit(int id) { return shop_->suitElements[static_cast<size_t>(id - 1)].get(); }
    eng::GameObject* Car(int id) { return shop_->carElements[static_cast<size_t>(id - 1)].get(); }
    static eng::GameObject* Part(eng::GameObject* tile, size_t child) { return tile->child(child); }
    static bool Shown(eng::GameObject* g) { return g && g->activeSelf(); }
    static std::string TextOf(eng::GameObject* g) {
        auto* t = g->GetComponentInChildren<eng::Text>(true);
        return t ? t->text : "";
    }
    static void Tap(eng::GameObject* g) {
        auto* button = g->GetComponent<eng::Button>();
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->Click()) << g->name() << " did not take the click";
    }
    // The colours of a model's renderers, in order: tells one outfit's model from another's.
    static std::string Look(eng::GameObject& model) {
        std::string out;
        for (eng::Renderer* r : model.GetComponentsInChildren<eng::Renderer>())
            out += std::to_string(r->color.r) + "," + std::to_string(r->color.g) + "," +
                   std::to_string(r->color.b) + ";";
        return out;
    }
    // Which template's model stands (active) in a preview holder: "MainCharacter_5", or "" when
    // none does.
    static std::string PreviewOf(const eng::Ref<eng::GameObject>& holder) {
        for (const auto& child : holder->children()) {
            if (!child->activeSelf()) continue;
            for (const char* kind : {"MainCharacter_", "TargetCar_"})
                for (int id = 1; id <= 14; ++id) {
                    auto source = eng::Resources::LoadTemplate(kind + std::to_string(id));
                    auto* animator = source ? source->GetComponentInChildren<eng::Animator>(true) : nullptr;
                    if (animator && Look(*animator->gameObject()) == Look(*child))
                        return kind + std::to_string(id);
                }
            return "unknown";
        }
        return "";
    }
    // Every log line so far, one per line.
    static std::string Logged() {
        std::string out;
        for (const eng::LogLine& line : eng::Log::Captured())
            out += line.text + "\n";
        return out;
    }
    static std::vector<AnalyticsEvent> Events(const std::string& name) {
        std::vector<AnalyticsEvent> out;
        for (const AnalyticsEvent& e : AnalyticsService::Recorded())
            if (e.name == name) out.push_back(e);
        return out;
    }
    static int Played(const std::string& clip) {
        int n = 0;
        for (const std::string& c : eng::Audio::DrainPlayed())
            n += c == clip;
        return n;
    }

    PopupSkinShop* shop_ = nullptr;
};

// Outfit tiles, one per kind of entry, owned and not: the action button, the labels and the
// worn frame. 4 WatchAds, 6 Daily, 10 GiftCode, 2 Normal; outfit 3 is worn.
TEST_F(PopupSkinShopTest, TilesShowHowEachEntryIsObtained) {
    GameBase::SetOwnedSkin(3, true);
    GameBase::SetSelectingSkin(3);
    AddAdFacade();
    // Tiles past the catalogue are not touched.
    eng::GameObject* extra = eng::Instantiate(Suit(2), Suit(2)->parent());
    extra->GetComponentInChildren<eng::Text>(true)->SetText("untouched");
    shop_->suitElements.push_back(extra);

    struct Case {
        int id;
        bool owned;
        bool action;
        std::string actionText;
        std::string daily, giftCode;  // label text shown, "" when hidden
    };
    const std::vector<Case> cases = {
        {2, false, true, "300", "", ""},        {2, true, false, "", "", ""},
        {4, false, true, "CLAIM", "", ""},      {4, true, false, "", "", ""},
        {6, false, false, "", "DAILY", ""},     {6, true, false, "", "", ""},
        {10, false, false, "", "", "GIFTCODE"}, {10, true, false, "", "", ""},
    };
    for (const Case& c : cases) {
        GameBase::SetOwnedSkin(c.id, c.owned);
        shop_->Show();
        eng::GameObject* tile = Suit(c.id);
        SCOPED_TRACE("outfit " + std::to_string(c.id) + (c.owned ? " owned" : " locked"));
        EXPECT_EQ(Shown(Part(tile, 3)), c.action);
        if (c.action) {
            EXPECT_EQ(TextOf(Part(tile, 3)), c.actionText);
        }
        EXPECT_EQ(Shown(Part(tile, 4)) ? TextOf(Part(tile, 4)) : "", c.daily);
        EXPECT_EQ(Shown(Part(tile, 5)) ? TextOf(Part(tile, 5)) : "", c.giftCode);
        EXPECT_TRUE(Shown(Part(tile, 0)));
        EXPECT_FALSE(Shown(Part(tile, 1)));
    }
    // The worn outfit wears the selected frame; the video tile carries the ad glyph; every tile
    // shows its catalogue avatar.
    EXPECT_FALSE(Shown(Part(Suit(3), 0)));
    EXPECT_TRUE(Shown(Part(Suit(3), 1)));
    GameBase::SetOwnedSkin(4, false);
    shop_->Show();
    EXPECT_EQ(Part(Part(Suit(4), 3), 1)->GetComponent<eng::VectorIcon>()->icon, eng::IconGlyph::Video);
    for (size_t i = 0; i < shop_->shopConfig->characterSkinList.size(); ++i) {
        auto* avatar = Part(Suit(static_cast<int>(i) + 1), 2)->GetComponentInChildren<eng::Image>(true);
        ASSERT_TRUE(avatar && avatar->sprite);
        EXPECT_EQ(avatar->sprite.name(), "Avatar_Outfit_" + std::to_string(i + 1));
    }
    EXPECT_EQ(TextOf(extra), "untouched");
    EXPECT_EQ(PreviewOf(shop_->modelOnTopTfs), "MainCharacter_3");
    EXPECT_EQ(Events("on_open_skin_shop").size(), cases.size() + 1);
}

// A balance equal to the price buys, wears and pays; one coin less does nothing at all.
TEST_F(PopupSkinShopTest, BuyingWithCoinsNeedsTheWholePrice) {
    struct Case {
        bool car;
        int id, price, coins;
        bool buys;
    };
    for (const Case& c : std::vector<Case>{{false, 2, 300, 300, true},
                                           {false, 2, 300, 299, false},
                                           {true, 4, 1000, 1000, true},
                                           {true, 4, 1000, 999, false}}) {
        SCOPED_TRACE((c.car ? "car " : "outfit ") + std::to_string(c.id) + " with " +
                     std::to_string(c.coins));
        GameBase::SetOwnedSkin(c.id, false);
        GameBase::SetOwnedCarSkin(c.id, false);
        GameBase::SetSelectingSkin(1);
        GameBase::SetSelectingCarSkin(1);
        GameBase::SetTotalCoins(c.coins);
        AnalyticsService::Reset();
        eng::Audio::DrainPlayed();
        shop_->Show();
        if (c.car) shop_->OnTabSelected(1);
        eng::GameObject* tile = c.car ? Car(c.id) : Suit(c.id);
        ASSERT_EQ(TextOf(Part(tile, 3)), std::to_string(c.price));
        Tap(Part(tile, 3));
        EXPECT_EQ(GameBase::TotalCoins(), c.buys ? 0 : c.coins);
        EXPECT_EQ(c.car ? GameBase::IsThisCarSkinOwned(c.id) : GameBase::IsThisSkinOwned(c.id), c.buys);
        EXPECT_EQ(c.car ? GameBase::SelectingCarSkin() : GameBase::SelectingSkin(), c.buys ? c.id : 1);
        EXPECT_EQ(c.car ? shop_->_currentSelectingCarSkin : shop_->_currentSelectingSkin, c.id);
        EXPECT_EQ(Played("purchase_completed"), c.buys ? 1 : 0);
        EXPECT_EQ(Shown(Part(tile, 3)), !c.buys);
        EXPECT_EQ(Shown(Part(tile, 1)), c.buys);
        const auto bought = Events(c.car ? "buyCarSkin" : "buySkin");
        ASSERT_EQ(bought.size(), c.buys ? 1u : 0u);
        if (c.buys) {
            EXPECT_EQ(AnalyticsService::Describe(bought[0]),
                      c.car ? "buyCarSkin buyCarSkin=buy-car-skin-4" : "buySkin buySkin=buy-skin-2");
        }
        shop_->Hide();
    }
}

// A locked tile is only previewed; the worn mark stays. Once owned, a tap wears it.
TEST_F(PopupSkinShopTest, TappingALockedTilePreviewsAndAnOwnedOneWears) {
    shop_->Show();
    Tap(Suit(5));
    EXPECT_EQ(shop_->_currentSelectingSkin, 5);
    EXPECT_EQ(GameBase::SelectingSkin(), 1);
    EXPECT_TRUE(Shown(Part(Suit(1), 1)));
    EXPECT_FALSE(Shown(Part(Suit(5), 1)));
    ASSERT_EQ(shop_->modelOnTopTfs->childCount(), 2u);  // the old copy goes a little later
    EXPECT_EQ(PreviewOf(shop_->modelOnTopTfs), "MainCharacter_5");
    // The bat never comes into the preview.
    for (eng::Renderer* r : shop_->modelOnTopTfs->GetComponentsInChildren<eng::Renderer>())
        EXPECT_NE(r->gameObject()->name(), "baseballBat");

    GameBase::SetOwnedSkin(5, true);
    Tap(Suit(5));
    EXPECT_EQ(GameBase::SelectingSkin(), 5);
    EXPECT_TRUE(Shown(Part(Suit(5), 1)));
    EXPECT_FALSE(Shown(Part(Suit(1), 1)));

    shop_->OnTabSelected(1);
    EXPECT_EQ(PreviewOf(shop_->carModelOnTopTfs), "TargetCar_1");
    Tap(Car(6));
    EXPECT_EQ(shop_->_currentSelectingCarSkin, 6);
    EXPECT_EQ(PreviewOf(shop_->carModelOnTopTfs), "TargetCar_6");
    EXPECT_EQ(GameBase::SelectingCarSkin(), 1);
    GameBase::SetOwnedCarSkin(6, true);
    Tap(Car(6));
    EXPECT_EQ(GameBase::SelectingCarSkin(), 6);
    EXPECT_TRUE(Shown(Part(Car(6), 1)));
    EXPECT_FALSE(Shown(Part(Car(6), 3)));
}

// A granted video unlocks and wears its entry 0.15 s later; a video closed early gives nothing,
// and its handler, left behind, later grants the entry it was asked for, not the tile tapped since.
TEST_F(PopupSkinShopTest, VideoUnlocksItsOwnEntryAfterTheReward) {
    AdManager* ads = AddAdFacade();
    shop_->Show();
    Tap(Part(Suit(4), 3));
    ASSERT_TRUE(
        ads->adsRewardCallback.Contains(shop_, "PopupSkinShop::OnClickBtnVideoRewardCallbackForSuits"));
    ads->adsRewardCallback.Invoke();
    ads->adsRewardCallback.Clear();
    Seconds(0.1f);
    EXPECT_FALSE(GameBase::IsThisSkinOwned(4));
    Seconds(0.1f);
    EXPECT_TRUE(GameBase::IsThisSkinOwned(4));
    EXPECT_EQ(GameBase::SelectingSkin(), 4);
    EXPECT_FALSE(Shown(Part(Suit(4), 3)));
    ASSERT_EQ(Events("buySkin").size(), 1u);
    EXPECT_EQ(AnalyticsService::Describe(Events("buySkin")[0]), "buySkin buySkin=buy-skin-4");

    // Car 3: the video is closed early (nothing raised), then the player previews car 7.
    shop_->OnTabSelected(1);
    Tap(Part(Car(3), 3));
    Seconds(1);
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(3));
    Tap(Car(7));
    EXPECT_EQ(shop_->_currentSelectingCarSkin, 7);
    ads->adsRewardCallback.Invoke();  // a later video, asked for anywhere, grants its reward
    ads->adsRewardCallback.Clear();
    Seconds(0.2f);
    EXPECT_TRUE(GameBase::IsThisCarSkinOwned(3));
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(7));
    EXPECT_EQ(GameBase::SelectingCarSkin(), 3);
    EXPECT_EQ(AnalyticsService::Describe(Events("buyCarSkin").at(0)), "buyCarSkin buyCarSkin=buy-car-skin-3");
}

// Video buttons wait (disabled, spinner shown) while no video is loaded; hiding the shop drops
// every refresh handler, other popups' too; refreshing a tab again adds no second handler.
TEST_F(PopupSkinShopTest, VideoButtonsFollowTheLoadedVideo) {
    AdManager* ads = AddAdFacade();
    ads->updateVideoBtns.Add(this, "Other::Refresh", [] {});
    shop_->Show();
    shop_->OnTabSelected(0);
    const size_t handlers = ads->updateVideoBtns.Count();
    EXPECT_EQ(handlers, 1u + 3u);  // outfits 4, 8 and 12 are video tiles
    auto* claim = Part(Suit(8), 3)->GetComponent<CustomButton>();
    ads->AdRewardIsLoaded = false;
    Step(1);
    EXPECT_FALSE(claim->IsInteractable());
    EXPECT_TRUE(Shown(claim->fetchIcon.get()));
    EXPECT_FALSE(claim->Click());
    EXPECT_FALSE(
        ads->adsRewardCallback.Contains(shop_, "PopupSkinShop::OnClickBtnVideoRewardCallbackForSuits"));
    ads->AdRewardIsLoaded = true;
    Step(1);
    EXPECT_TRUE(claim->IsInteractable());
    EXPECT_FALSE(Shown(claim->fetchIcon.get()));
    shop_->Hide();
    EXPECT_EQ(ads->updateVideoBtns.Count(), 0u);
}

TEST_F(PopupSkinShopTest, PageDotsFollowTheGridPage) {
    MyPagination* dots = shop_->pagination.get();
    ASSERT_TRUE(dots);
    ASSERT_EQ(dots->listPage.size(), 2u);
    auto lit = [](eng::GameObject* dot) { return dot->GetComponent<eng::Graphic>()->color().r == 1.0f; };
    struct Case {
        int page;
        bool second;
        bool firstLit, secondLit;
    };
    for (const Case& c :
         std::vector<Case>{{0, true, true, false}, {1, true, false, true}, {2, false, true, false}}) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        dots->OnPanelChange(c.page);
        EXPECT_TRUE(dots->listPage[0]->activeSelf());
        EXPECT_EQ(dots->listPage[1]->activeSelf(), c.second);
        EXPECT_EQ(lit(dots->listPage[0].get()), c.firstLit);
        if (c.second) {
            EXPECT_EQ(lit(dots->listPage[1].get()), c.secondLit);
        }
    }
    dots->OnPanelChange(7);  // no such page: nothing changes
    EXPECT_FALSE(dots->listPage[1]->activeSelf());
    EXPECT_EQ(dots->listPage[0]->GetComponent<eng::Graphic>()->color().g, 1.0f);

    // The shop's grid reports its pages: the outfit view's second page, then the car tab.
    shop_->Show();
    shop_->tabClother->GetComponent<eng::ScrollRect>()->SetPage(1, false);
    EXPECT_EQ(shop_->pageShown(), 1);
    EXPECT_TRUE(lit(dots->listPage[1].get()));
    shop_->OnTabSelected(1);
    EXPECT_EQ(shop_->pageShown(), 2);
    EXPECT_FALSE(dots->listPage[1]->activeSelf());
}

// Holding turns the model; letting go swings it back to its first-frame rotation within 0.3 s;
// a press during the swing turns on from where the model is.
TEST_F(PopupSkinShopTest, PreviewTurnsWhileHeldAndSwingsBack) {
    shop_->Show();
    Step(1);
    auto* zone = shop_->GetComponentInChildren<SkinShopRotationZone>();
    ASSERT_TRUE(zone);
    eng::GameObject* model = zone->characterModel.get();
    ASSERT_EQ(model, shop_->modelOnTopTfs.get());
    const eng::Quat base = model->transform().rotation();
    auto angleFromBase = [&] {
        const float d = std::fabs(eng::Quat::Dot(model->transform().rotation(), base));
        return 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f;
    };

    for (int ignored : {0, 2}) {
        zone->OnPointerDown(ignored);
        EXPECT_EQ(zone->_status, SkinShopRotationZone::Status::Stay);
    }
    zone->angleSpeed = 90;
    zone->OnPointerDown(1);
    eng::Log::ClearCapture();
    Step(30);  // half a second: 45 degrees
    EXPECT_NEAR(angleFromBase(), 45.0f, 2.0f);
    EXPECT_NEAR(zone->_currentAngle, 45.0f, 2.0f);
    EXPECT_NE(Logged().find("_currentAngle: "), std::string::npos);

    zone->OnPointerUp();
    EXPECT_EQ(zone->_status, SkinShopRotationZone::Status::Reverse);
    EXPECT_NE(Logged().find("Reset"), std::string::npos);
    Step(9);  // 0.15 s: about half way back
    const float halfWay = angleFromBase();
    EXPECT_GT(halfWay, 10.0f);
    EXPECT_LT(halfWay, 35.0f);
    EXPECT_NE(Logged().find("Reverse"), std::string::npos);

    zone->OnPointerDown(-1);  // pressed again during the swing: no jump
    Step(1);
    EXPECT_NEAR(angleFromBase(), halfWay - 1.5f, 1.0f);
    zone->OnPointerUp();
    Step(19);
    EXPECT_EQ(zone->_status, SkinShopRotationZone::Status::Stay);
    EXPECT_NEAR(angleFromBase(), 0.0f, 0.01f);
    EXPECT_EQ(zone->_currentAngle, 0.0f);
    EXPECT_EQ(zone->timeCount, 0.0f);
}

TEST_F(PopupSkinShopTest, MissingPreviewTemplateLogsAndLeavesTheHolderEmpty) {
    shop_->Show();
    shop_->UpdateModelOnTop(99);
    shop_->UpdateCarModelOnTop(42);
    EXPECT_NE(Logged().find("MainCharacter_99 not found!"), std::string::npos);
    EXPECT_NE(Logged().find("TargetCar_42 not found!"), std::string::npos);
    EXPECT_EQ(PreviewOf(shop_->modelOnTopTfs), "");
    EXPECT_EQ(PreviewOf(shop_->carModelOnTopTfs), "");
    Seconds(1);
    EXPECT_EQ(shop_->modelOnTopTfs->childCount(), 0u);
}

// The back key (or Back) covers the screen once, however often it is pressed, then hides the shop behind the
// cover and shows home; the new game is prepared with the outfit now worn.
TEST_F(PopupSkinShopTest, BackLeavesOnceThroughTheFader) {
    shop_->Show();
    GameBase::SetOwnedSkin(2, true);
    Tap(Suit(2));
    ASSERT_TRUE(Fading::Instance);
    ASSERT_FALSE(UiManager::InputCovered());
    eng::Input::InjectKeyDown(eng::Key::Escape);  // the back key leaves like Back
    Step(1);
    eng::Input::InjectKeyUp(eng::Key::Escape);
    Step(1);
    EXPECT_TRUE(UiManager::InputCovered());
    Tap(shop_->btnBack.get());  // a tap during the fade asks for nothing more
    Tap(shop_->btnBack.get());
    Seconds(2);
    EXPECT_FALSE(shop_->IsShown());
    EXPECT_TRUE(UiManager::Instance->popupHome->IsShown());
    const std::string log = Logged();
    size_t prepares = 0;
    for (size_t at = log.find("PrepareGame level"); at != std::string::npos;
         at = log.find("PrepareGame level", at + 1))
        ++prepares;
    EXPECT_EQ(prepares, 1u);
    Level* level = LevelManager::Current();
    ASSERT_TRUE(level && level->mainCharacter);
    EXPECT_EQ(level->mainCharacter->gameObject()->name().rfind("MainCharacter_2", 0), 0u);
}

// Every catalogue entry has an avatar drawn from its model: a square picture, clear around the
// model and solid where it stands.
TEST_F(PopupSkinShopTest, AvatarsAreDrawnFromTheModels) {
    const ShopConfig& shop = *shop_->shopConfig;
    std::vector<const eng::AssetRef<eng::Sprite>*> avatars;
    for (const CharacterSkin& e : shop.characterSkinList)
        avatars.push_back(&e.avatar);
    for (const CarSkin& e : shop.carSkinList)
        avatars.push_back(&e.avatar);
    for (const auto* avatar : avatars) {
        ASSERT_TRUE(*avatar) << "an entry has no avatar";
        SDL_Surface* s = (*avatar)->texture->surface();
        ASSERT_TRUE(s);
        SCOPED_TRACE(avatar->name());
        EXPECT_EQ(s->w, s->h);
        auto alpha = [s](int x, int y) {
            Uint32 pixel = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
            return a;
        };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(s->w - 1, s->h - 1), 0);
        int solid = 0;
        for (int y = 0; y < s->h; y += 4)
            for (int x = 0; x < s->w; x += 4)
                solid += alpha(x, y) == 255;
        EXPECT_GT(solid, s->w * s->h / 16 / 5);  // the model fills a good part of the picture
    }
}

// The real executable: buy outfit 2 with coins, leave, play the next level in it; unlock the
// video car 3 by watching the video; double taps and the back key along the way.
TEST(PopupSkinShopRoad, BuyWearPlayAndUnlockByVideo) {
    const std::string script = R"(wait 3
pref TTCS 300
click Canvas/PopupHome/BtnSkinShop
wait 0.5
click Canvas/PopupSkinShop/Grid/TabClother/Pages/Page1/Outfit2/Action
dump
click Canvas/PopupSkinShop/BtnTabCar
wait 1
click Canvas/PopupSkinShop/Grid/TabCar/Pages/Page1/Car3/Action
wait 1
ad watch
wait 0.5
dump
down 300 800
wait 0.2
up
wait 0.4
down 800 800
wait 0.2
up
wait 0.4
dump
click Canvas/PopupSkinShop/TopBar/BtnBack
key escape
wait 3
click Canvas/PopupHome/BtnPlay
wait 1
dump
)";
    const auto run =
        testsupport::RunHeadless(std::filesystem::path(testing::TempDir()) / "skinshop-road", script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u);
    const auto& bought = run.dumps[0];
    EXPECT_EQ(bought["coins"], 0);
    const auto& shop = bought["skinShop"];
    EXPECT_EQ(shop["tab"], "outfits");
    EXPECT_EQ(shop["outfits"][1]["owned"], true);
    EXPECT_EQ(shop["outfits"][1]["worn"], true);
    EXPECT_EQ(shop["outfits"][1]["action"], "none");

    const auto& unlocked = run.dumps[1]["skinShop"];
    EXPECT_EQ(unlocked["tab"], "cars");
    EXPECT_EQ(unlocked["page"], 2);
    EXPECT_EQ(unlocked["cars"][2]["owned"], true);
    EXPECT_EQ(unlocked["cars"][2]["worn"], true);
    EXPECT_EQ(unlocked["_currentSelectingCarSkin"], 3);

    // Both halves of the stage take a press, turn the car and let it swing back on release.
    int angles = 0, resets = 0, reverses = 0;
    for (const std::string& line : testsupport::LogTexts(run.dumps[2])) {
        angles += line.rfind("_currentAngle: ", 0) == 0;
        resets += line == "Reset";
        reverses += line == "Reverse";
    }
    EXPECT_GT(angles, 10);
    EXPECT_EQ(resets, 2);
    EXPECT_GT(reverses, 10);

    const auto& playing = run.dumps[3];
    EXPECT_EQ(playing["state"], "PLAYING");
    EXPECT_EQ(playing["skinShop"]["shown"], false);
    bool wearing = false;
    for (const auto& c : playing["characters"])
        if (c.value("main", false)) wearing = c["name"].get<std::string>().rfind("MainCharacter_2", 0) == 0;
    EXPECT_TRUE(wearing) << playing["characters"].dump();
    for (const auto& dump : run.dumps)
        for (const auto& line : dump["log"])
            EXPECT_NE(line["level"], "error") << line["text"];
}

}  // namespace
