// The chest room in the gameplay scene: the visit a three-key win (or the home button) opens, the
// fixed prize sequence with its late special prize, chests that open once, the special prize and
// its fallbacks, three more keys by video, Continue to the win popup; and one headless road
// through a three-key win.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ChestRoomConfig.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/ShopConfig.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "tests/gameplay/PlayingLevelTest.h"
#include "tests/support/HeadlessRun.h"
#include "ui/PopupChestRoom.h"
#include "ui/PopupEndGame.h"
#include "ui/PopupHome.h"
#include "ui/UiManager.h"

namespace {

// Plays visits to the chest room inside the gameplay scene and checks what is paid, shown and
// saved. Show starts a visit: it deals nine prizes into orderChests, picks the special prize and
// sets three keys. A tapped chest then takes the next prize of that sequence, whatever its place
// on the grid. Spent keys bring up belowPanel, where a rewarded video or Continue leads on. The
// helpers click the scene's buttons, and GrantReward plays the ad adapter, after which the tests
// step past the 0.1 s delay. The last test drives a whole win from a headless script.
class PopupChestRoomTest : public PlayingLevelTest {
protected:
    void SetUp() override {
        PlayingLevelTest::SetUp();
        ASSERT_TRUE(UiManager::Instance);
        room_ = dynamic_cast<PopupChestRoom*>(UiManager::Instance->popupChestRoom.get());
        ASSERT_NE(room_, nullptr) << "the gameplay scene has no chest room";
        win_ = UiManager::Instance->popupEndGameWIN.get();
        ASSERT_NE(win_, nullptr);
        ASSERT_TRUE(room_->chestRoomConfig);
        ASSERT_TRUE(room_->shopConfig);
        ASSERT_EQ(room_->buttons.size(), 9u);
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        // Clips played before this point must not be counted with the room's own.
        eng::Audio::DrainPlayed();
    }

    AdManager* AddAdFacade() {
        auto* ads = eng::GameObject::Create("AdServices")->AddComponent<AdManager>();
        ads->AdRewardIsLoaded = true;
        return ads;
    }
    // What the adapter does when a video closes with its reward earned.
    static void GrantReward(AdManager* ads) {
        // Invoking and then clearing makes a reward one-shot: a further GrantReward reaches nobody
        // until another click on the video button registers the handler again.
        ads->adsRewardCallback.Invoke();
        ads->adsRewardCallback.Clear();
    }
    // False covers a null object, an object without a Button and a button that refuses the click,
    // so ASSERT_TRUE(Click(...)) also proves that the button could be pressed.
    static bool Click(eng::GameObject* g) {
        auto* b = g ? g->GetComponent<eng::Button>() : nullptr;
        return b && b->Click();
    }
    // The division is cut to whole frames and one frame is added, so a wait does not fall short of
    // the time asked for. With frames of 1/60 s, 0.12 s becomes 7 + 1 = 8 frames, enough to pass a
    // 0.1 s delay.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame) + 1); }
    eng::GameObject* ChestButton(int i) const { return room_->buttons[i].get(); }
    // Child 1 of a chest button is its opened look. Inside that, child 1 shows coins, child 2 an
    // outfit and child 3 a car, so these helpers and the tests depend on the order of children in
    // the scene.
    bool ChestOpen(int i) const { return ChestButton(i)->child(1)->activeSelf(); }
    // The amount shown by the opened look of chest button i.
    std::string OpenedAmount(int i) const {
        return ChestButton(i)->child(1)->child(1)->child(1)->GetComponent<eng::Text>()->text;
    }
    // A key counts as bright when its red tint is exactly 1. The result follows the panel's child
    // order, and spent keys go dark from the end: two keys left read as true, true, false.
    std::vector<bool> BrightKeys() const {
        std::vector<bool> out;
        for (size_t i = 0; i < room_->keyPanel->childCount(); ++i)
            out.push_back(room_->keyPanel->child(i)->GetComponent<eng::Graphic>()->tint().r == 1.0f);
        return out;
    }
    // Opens every chest in button order, buying keys by video when they run out.
    void OpenEveryChest(AdManager* ads) {
        // A visit starts with three keys, so the videos come before buttons 3 and 6. An ASSERT
        // that fails in here leaves just this helper, not the calling test, which then goes on to
        // its own checks.
        for (int i = 0; i < 9; ++i) {
            if (room_->tempKey == 0) {
                ASSERT_TRUE(Click(room_->btnGetKeyAd->gameObject()));
                GrantReward(ads);
                Seconds(0.12f);
            }
            ASSERT_TRUE(Click(ChestButton(i)));
        }
    }
    static int Count(const std::vector<std::string>& clips, const std::string& clip) {
        return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
    }
    // Matches a whole captured line, not a part of it, so the text passed in must be the complete
    // message.
    static bool Logged(const std::string& text) {
        const auto& lines = eng::Log::Captured();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; });
    }
    // Owns every outfit but gift-code ones, and every car skin, except the ids given.
    void OwnAllBut(const std::vector<int>& outfitIds, const std::vector<int>& carIds) {
        // Ids count from 1 while the lists count from 0, hence the + 1. Each entry is written,
        // owned or not, so a call fully replaces the ownership an earlier case left behind. A
        // gift-code outfit ends up unowned whether or not its id is given.
        const ShopConfig& shop = *room_->shopConfig;
        for (size_t i = 0; i < shop.characterSkinList.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            const bool giftCode = shop.characterSkinList[i].type == ChracterSkinType::GiftCode;
            GameBase::SetOwnedSkin(
                id, !giftCode && std::find(outfitIds.begin(), outfitIds.end(), id) == outfitIds.end());
        }
        for (size_t i = 0; i < shop.carSkinList.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            GameBase::SetOwnedCarSkin(id, std::find(carIds.begin(), carIds.end(), id) == carIds.end());
        }
    }

    PopupChestRoom* room_ = nullptr;
    PopupEndGame* win_ = nullptr;
};

TEST_F(PopupChestRoomTest, WinWithFiveKeysOpensTheRoomAndContinuePaysTheWinOnce) {
    GameBase::SetCollectedKey(5);
    GameBase::SetTotalCoins(0);
    GameManager::Instance->currentGameState = GameState::PLAYING;
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
    // The room opens some time after the win, so the wait has to outlast that delay before
    // anything is checked.
    Seconds(2.05f);
    ASSERT_TRUE(room_->IsShown());
    EXPECT_FALSE(win_->IsShown());
    EXPECT_EQ(GameBase::CollectedKey(), 0);  // the two keys beyond three are gone too
    EXPECT_EQ(room_->tempKey, 3);
    EXPECT_EQ(room_->nOpened, 0);
    EXPECT_EQ(BrightKeys(), std::vector<bool>(3, true));
    EXPECT_FALSE(room_->belowPanel->activeSelf());
    EXPECT_EQ(GameBase::TotalCoins(), 0);  // the win award waits for the win popup

    for (int i : {0, 1, 2})
        ASSERT_TRUE(Click(ChestButton(i)));
    const int fromChests = GameBase::TotalCoins();
    EXPECT_GT(fromChests, 0);
    ASSERT_TRUE(room_->belowPanel->activeSelf());
    ASSERT_TRUE(Click(room_->btnContinue.get()));
    // Called directly because the room has just closed and its button can no longer stand for a
    // tap that arrives late. It must not pay the win award a second time.
    room_->OnClickedBtnContinue();  // a late second Continue
    EXPECT_FALSE(room_->IsShown());
    ASSERT_TRUE(win_->IsShown());
    EXPECT_EQ(win_->winType, WinType::Car);
    EXPECT_EQ(GameBase::TotalCoins(), fromChests + win_->_addingCoins);
    // Gives a delayed second payment time to show up before the total is compared again.
    Seconds(0.5f);
    EXPECT_EQ(GameBase::TotalCoins(), fromChests + win_->_addingCoins);
}

TEST_F(PopupChestRoomTest, ChestsOpenOnceAndRevealTheSequenceInOrderWhateverIsTapped) {
    GameBase::SetTotalCoins(0);
    room_->Show();
    const std::vector<Chest> order = room_->orderChests;
    ASSERT_EQ(order.size(), 9u);
    // The first tap spends one key and drops the button's click listener, so the other two find
    // nothing to call. That is why one chest is open, two keys remain and the listener count is 0.
    for (int i = 0; i < 3; ++i)
        Click(ChestButton(0));  // a double (triple) tap
    EXPECT_EQ(room_->nOpened, 1);
    EXPECT_EQ(room_->tempKey, 2);
    EXPECT_EQ(ChestButton(0)->GetComponent<eng::Button>()->onClick.listenerCount(), 0u);
    EXPECT_EQ(BrightKeys(), (std::vector<bool>{true, true, false}));

    Click(ChestButton(8));
    // The smoke rises where the chest is.
    eng::GameObject* grid = room_->chestPanel.get();
    // The newest child of the grid is the smoke of the chest just opened. This has to be read
    // before the next chest is tapped, since that tap may add another effect behind it.
    eng::GameObject* smoke = grid->child(grid->childCount() - 1);
    ASSERT_NE(smoke->name().find("Fx_SmokeChestUI"), std::string::npos) << smoke->name();
    const eng::Vec2 at = smoke->GetComponent<eng::RectTransform>()->anchoredPosition;
    const eng::Vec2 chest = ChestButton(8)->GetComponent<eng::RectTransform>()->anchoredPosition;
    EXPECT_FLOAT_EQ(at.x, chest.x);
    EXPECT_FLOAT_EQ(at.y, chest.y);
    Click(ChestButton(4));
    // The first six prizes are always coins.
    EXPECT_EQ(GameBase::TotalCoins(), order[0].amount + order[1].amount + order[2].amount);
    // Prizes follow the order of taps, not the position of the buttons: button 0 was tapped first,
    // 8 second and 4 third, so they hold sequence entries 0, 1 and 2.
    EXPECT_EQ(OpenedAmount(0), "+ " + std::to_string(order[0].amount));
    EXPECT_EQ(OpenedAmount(8), "+ " + std::to_string(order[1].amount));
    EXPECT_EQ(OpenedAmount(4), "+ " + std::to_string(order[2].amount));
    // Five taps have been made by now, but the two repeats on button 0 opened nothing, so there
    // are three clips.
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "reward"), 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ChestOpen(i), i == 0 || i == 4 || i == 8) << i;
    // The amount pops in from nothing.
    const auto* amount = ChestButton(4)->child(1)->child(1)->child(1);
    EXPECT_LT(amount->transform().localScale().x, 1.0f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(amount->transform().localScale().x, 1.0f);

    // No key left: a tap opens nothing, and the bottom bar offers a video.
    Click(ChestButton(1));
    EXPECT_EQ(room_->nOpened, 3);
    EXPECT_FALSE(ChestOpen(1));
    EXPECT_TRUE(room_->belowPanel->activeSelf());
    EXPECT_TRUE(room_->belowPanel->child(0)->activeSelf());
    EXPECT_EQ(BrightKeys(), std::vector<bool>(3, false));

    const nlohmann::json dump = eng::StateDump::Collect()["chestRoom"];
    EXPECT_EQ(dump["tempKey"], 0);
    EXPECT_EQ(dump["nOpened"], 3);
    // The held order is the zero-based place in the sequence; button 8 was the second to open and
    // therefore reports 1.
    EXPECT_EQ(dump["buttons"][8]["held"]["order"], 1);
    EXPECT_EQ(dump["buttons"][8]["held"]["amount"], order[1].amount);
    EXPECT_TRUE(dump["buttons"][1]["held"].is_null());
    EXPECT_EQ(dump["belowPanel"], true);
}

TEST_F(PopupChestRoomTest, SpecialPrizeIsSeventhToNinthAndEveryVisitDealsANewSequence) {
    const std::vector<Chest>& config = room_->chestRoomConfig->chests;
    // Sorting pairs of type and amount makes two sequences comparable as bags. Equal results mean
    // that the deal only reordered the configured chests and did not lose, add or change one.
    auto sortedAmounts = [](std::vector<Chest> chests) {
        std::vector<std::pair<int, int>> out;
        for (const Chest& c : chests)
            out.emplace_back(static_cast<int>(c.type), c.amount);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::map<int, int> specialAt;
    std::vector<std::vector<int>> sequences;
    // Sixty seeds give the three allowed places ample chance to turn up. The check for three
    // distinct positions and the check for the range 6 to 8 together prove that 6, 7 and 8 all
    // occur.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        eng::Random::Seed(seed);
        GameBase::SetCollectedKey(4);
        room_->Show();
        EXPECT_EQ(GameBase::CollectedKey(), 0);
        const auto& order = room_->orderChests;
        ASSERT_EQ(sortedAmounts(order), sortedAmounts(config)) << "seed " << seed;
        for (int p = 0; p < 9; ++p)
            if (order[p].type == ChestType::Special) ++specialAt[p];
        std::vector<int> amounts;
        for (const Chest& c : order)
            amounts.push_back(c.amount);
        sequences.push_back(amounts);
        room_->Hide();
    }
    EXPECT_EQ(specialAt.size(), 3u);
    for (const auto& [position, times] : specialAt)
        EXPECT_TRUE(position >= 6 && position <= 8) << "special prize at " << position;
    // std::unique removes only neighbouring duplicates, so the list has to be sorted first for the
    // count of distinct sequences to be right. More than 30 of the 60 must differ, which leaves
    // room for chance repeats.
    std::sort(sequences.begin(), sequences.end());
    EXPECT_GT(std::unique(sequences.begin(), sequences.end()) - sequences.begin(), 30);

    // A given seed deals the same room again.
    eng::Random::Seed(7);
    room_->Show();
    const std::vector<Chest> first = room_->orderChests;
    const auto special = room_->specialChest;
    // The first Show has drawn numbers from the generator, so it is seeded again to start the
    // second deal from the same state.
    eng::Random::Seed(7);
    room_->Show();
    EXPECT_EQ(sortedAmounts(room_->orderChests), sortedAmounts(first));
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(room_->orderChests[i].amount, first[i].amount);
    EXPECT_EQ(room_->specialChest, special);
}

TEST_F(PopupChestRoomTest, ChestsGoByAscendingKeysAndEqualKeysKeepTheConfigurationOrder) {
    std::vector<Chest> chests;
    // Amounts run from 0 to 80 in steps of 10 and double as labels, so an expected list shows
    // directly which chest went where.
    for (int i = 0; i < 9; ++i)
        chests.push_back({i == 2 ? ChestType::Special : ChestType::Money, 10 * i});
    struct Case {
        std::vector<int> keys;
        int specialPosition;
        std::vector<int> amounts;  // the special chest's amount is 20
    };
    // The chests are sorted by key, ties keeping their order, and then the special chest swaps
    // places with whatever stands at the wanted position. With equal keys it moves from 2 to 6,
    // and the 60 from there lands at 2. Descending keys reverse the list, which puts the 20 at 6,
    // and it trades places with the 10 at 7. In the last case the zero keys give 10, 30, 50, 70,
    // then the ones give 0, 20, 40, 60, 80; the 20 at 5 swaps with the 40 at 6.
    const Case cases[] = {
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 6, {0, 10, 60, 30, 40, 50, 20, 70, 80}},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 8, {0, 10, 80, 30, 40, 50, 60, 70, 20}},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 7, {80, 70, 60, 50, 40, 30, 10, 20, 0}},
        {{1, 0, 1, 0, 1, 0, 1, 0, 1}, 6, {10, 30, 50, 70, 0, 40, 20, 60, 80}},
    };
    for (const Case& c : cases) {
        std::vector<int> amounts;
        for (const Chest& chest : PopupChestRoom::OrderByKeys(chests, c.keys, c.specialPosition))
            amounts.push_back(chest.amount);
        EXPECT_EQ(amounts, c.amounts) << "special to " << c.specialPosition;
    }
}

// The lists of what is left hold ids counted from 1, while value holds an index counted from 0:
// outfit id 5 is expected as value 4, and car id 3 as value 2.
struct SpecialCase {
    const char* name;
    std::vector<int> outfitsLeft, carsLeft;
    SpecialChestType type;
    int value;  // list index, or coins
};

TEST_F(PopupChestRoomTest, SpecialPrizeIsAnUnownedSkinOrCarOrTheCoinFallback) {
    const int coinsOutOfSkins = room_->chestRoomConfig->moneyOutOfSkin;
    // Yields the id of the first gift-code outfit, or 0 when the catalogue has none. The assertion
    // below stops the test in that case, as the coin fallback would then prove nothing about gift
    // codes.
    const int giftCodeId = [&] {
        const auto& list = room_->shopConfig->characterSkinList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].type == ChracterSkinType::GiftCode) return static_cast<int>(i) + 1;
        return 0;
    }();
    ASSERT_GT(giftCodeId, 0) << "the catalogue has a gift-code outfit";
    const SpecialCase cases[] = {
        // A gift-code outfit is never a chest prize: with it alone unowned the prize is coins.
        {"everything owned", {}, {}, SpecialChestType::Money, coinsOutOfSkins},
        {"one outfit left", {5}, {}, SpecialChestType::Skin, 4},
        {"one car left", {}, {3}, SpecialChestType::Car, 2},
    };
    AdManager* ads = AddAdFacade();
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnAllBut(c.outfitsLeft, c.carsLeft);
        // Both selections start at 1, so a won outfit 5 or car 3 shows up as a change of
        // selection.
        GameBase::SetSelectingSkin(1);
        GameBase::SetSelectingCarSkin(1);
        GameBase::SetTotalCoins(0);
        room_->Show();
        EXPECT_EQ(room_->specialChest, PopupChestRoom::SpecialChest(c.type, c.value));
        // The children of bestRewardImage stand in the order of the SpecialChestType values, so
        // the type serves as the index and exactly one picture is on.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(room_->bestRewardImage->child(i)->activeSelf(), i == static_cast<size_t>(c.type)) << i;
        if (c.type == SpecialChestType::Skin) {
            EXPECT_EQ(room_->modelOnTopTfs->childCount(), 1u);
        }
        if (c.type == SpecialChestType::Car) {
            EXPECT_GE(room_->carModelOnTopTfs->childCount(), 1u);
        }

        EXPECT_FALSE(room_->bestRewardWon->activeSelf());
        OpenEveryChest(ads);
        EXPECT_TRUE(room_->bestRewardWon->activeSelf());
        int moneyChests = 0;
        // The sum runs over the whole sequence, the special entry included, so the coin checks
        // below also take in whatever amount that entry carries.
        for (const Chest& chest : room_->orderChests)
            moneyChests += chest.amount;
        // OpenEveryChest taps the buttons from 0 to 8, so a place in the sequence is also the
        // index of the button that revealed it. With any other order of taps this lookup would
        // find the wrong chest.
        const int special = std::find_if(room_->orderChests.begin(), room_->orderChests.end(),
                                         [](const Chest& x) { return x.type == ChestType::Special; }) -
                            room_->orderChests.begin();
        eng::GameObject* opened = ChestButton(special)->child(1);
        EXPECT_EQ(opened->child(1)->activeSelf(), c.type == SpecialChestType::Money);
        EXPECT_EQ(opened->child(2)->activeSelf(), c.type == SpecialChestType::Skin);
        EXPECT_EQ(opened->child(3)->activeSelf(), c.type == SpecialChestType::Car);
        switch (c.type) {
            case SpecialChestType::Money:
                EXPECT_EQ(GameBase::TotalCoins(), moneyChests + coinsOutOfSkins);
                EXPECT_EQ(OpenedAmount(special), "+ " + std::to_string(coinsOutOfSkins));
                // The gift-code outfit was the one unowned item here and must stay so after the
                // coins are paid.
                EXPECT_FALSE(GameBase::IsThisSkinOwned(giftCodeId));
                break;
            case SpecialChestType::Skin:
                EXPECT_TRUE(GameBase::IsThisSkinOwned(c.value + 1));
                EXPECT_EQ(GameBase::SelectingSkin(), c.value + 1);  // worn at once
                EXPECT_EQ(GameBase::TotalCoins(), moneyChests);
                // The catalogue's avatar of the outfit is the picture.
                EXPECT_NE(opened->child(2)->GetComponent<eng::Image>()->sprite.get(), nullptr);
                EXPECT_EQ(opened->child(2)->GetComponent<eng::Image>()->sprite.get(),
                          room_->shopConfig->characterSkinList[c.value].avatar.get());
                break;
            case SpecialChestType::Car:
                EXPECT_TRUE(GameBase::IsThisCarSkinOwned(c.value + 1));
                EXPECT_EQ(GameBase::SelectingCarSkin(), c.value + 1);
                EXPECT_EQ(GameBase::TotalCoins(), moneyChests);
                break;
        }
        // Every chest open: no video button for the rest of the visit.
        EXPECT_TRUE(room_->belowPanel->activeSelf());
        EXPECT_FALSE(room_->belowPanel->child(0)->activeSelf());
        // Closes this visit so that the next case begins with a Show of its own, with fresh
        // ownership and closed chests.
        room_->Hide();
    }
}

TEST_F(PopupChestRoomTest, CandidatesListOutfitsThenCarsAndTheDrawReachesBoth) {
    OwnAllBut({2, 4}, {6});
    const auto candidates = PopupChestRoom::SpecialCandidates(*room_->shopConfig);
    using S = PopupChestRoom::SpecialChest;
    // Ids 2 and 4 become outfit indices 1 and 3, and car id 6 becomes index 5.
    EXPECT_EQ(candidates, (std::vector<S>{S(SpecialChestType::Skin, 1), S(SpecialChestType::Skin, 3),
                                          S(SpecialChestType::Car, 5)}));
    std::map<int, int> drawn;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        eng::Random::Seed(seed);
        room_->GetSpecialChest();
        // Packs type and value into one number; as the values here are 1, 3 and 5, far below 100,
        // two different prizes cannot share a number. Three entries in the map mean that each
        // candidate was drawn at least once.
        ++drawn[static_cast<int>(room_->specialChest.type) * 100 + room_->specialChest.value];
    }
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(PopupChestRoomTest, MissingPreviewTemplateLogsAndLeavesThePanelEmpty) {
    OwnAllBut({}, {});
    auto& list = room_->shopConfig->characterSkinList;
    // Added after OwnAllBut has run, so this entry is not marked as owned and remains the one
    // candidate for the special prize. In the other order it would be owned and the prize would
    // fall back to coins.
    list.push_back(CharacterSkin{});  // an outfit with no MainCharacter template behind it
    const int id = static_cast<int>(list.size());
    room_->Show();
    ASSERT_EQ(room_->specialChest, PopupChestRoom::SpecialChest(SpecialChestType::Skin, id - 1));
    EXPECT_TRUE(Logged("MainCharacter_" + std::to_string(id) + " not found!"));
    EXPECT_EQ(room_->modelOnTopTfs->childCount(), 0u);

    // Its chest still pays it; without an avatar the picture shows its stand-in badge.
    OpenEveryChest(AddAdFacade());
    EXPECT_TRUE(GameBase::IsThisSkinOwned(id));
    EXPECT_EQ(GameBase::SelectingSkin(), id);
    const auto special = std::find_if(room_->orderChests.begin(), room_->orderChests.end(),
                                      [](const Chest& c) { return c.type == ChestType::Special; });
    // Works because the chests were opened in button order, which makes the sequence position the
    // button index.
    eng::GameObject* picture =
        ChestButton(static_cast<int>(special - room_->orderChests.begin()))->child(1)->child(2);
    ASSERT_TRUE(picture->activeSelf());
    EXPECT_FALSE(picture->GetComponent<eng::Image>()->enabled());
    EXPECT_TRUE(picture->FindChild("NoAvatar")->activeSelf());
}

TEST_F(PopupChestRoomTest, VideoSetsThreeKeysWhileClosedChestsRemain) {
    AdManager* ads = AddAdFacade();
    room_->Show();
    EXPECT_TRUE(ads->updateVideoBtns.Contains(room_, "PopupChestRoom::UpdateVideoBtn"));
    // Spends the three keys, which brings up the bar with the video button.
    for (int i : {0, 1, 2})
        Click(ChestButton(i));
    // Just the flag changes here, without a call to updateVideoBtns; a single frame must be enough
    // for the button to follow it.
    ads->AdRewardIsLoaded = false;
    Step(1);
    EXPECT_FALSE(room_->btnGetKeyAd->IsInteractable());
    EXPECT_TRUE(room_->btnGetKeyAd->fetchIcon->activeSelf());
    ads->AdRewardIsLoaded = true;
    Step(1);
    ASSERT_TRUE(room_->btnGetKeyAd->IsInteractable());
    EXPECT_FALSE(room_->btnGetKeyAd->fetchIcon->activeSelf());

    ASSERT_TRUE(Click(room_->btnGetKeyAd->gameObject()));
    EXPECT_TRUE(ads->adsRewardCallback.Contains(room_, "PopupChestRoom::OnRewardCallback"));
    // Emptied right before the reward, so the count further down sees the clips of the reward
    // alone.
    eng::Audio::DrainPlayed();
    GrantReward(ads);
    EXPECT_EQ(room_->tempKey, 0);  // the keys come 0.1 s later
    Seconds(0.12f);
    EXPECT_EQ(room_->tempKey, 3);
    EXPECT_EQ(BrightKeys(), std::vector<bool>(3, true));
    EXPECT_FALSE(room_->belowPanel->activeSelf());
    EXPECT_EQ(Count(eng::Audio::DrainPlayed(), "purchase_completed"), 1);
    EXPECT_FALSE(ads->adsRewardCallback.Contains(room_, "PopupChestRoom::OnRewardCallback"));

    // A late reward (a handler left from an earlier video) sets the keys to three, never more.
    Click(ChestButton(3));
    // Opening chest 3 has left two keys. The reward sets the number instead of adding to it, so
    // the result is 3 and not 2 + 3 = 5.
    room_->OnRewardCallback();
    Seconds(0.12f);
    EXPECT_EQ(room_->tempKey, 3);

    room_->Hide();
    EXPECT_FALSE(ads->updateVideoBtns.Contains(room_, "PopupChestRoom::UpdateVideoBtn"));
}

TEST_F(PopupChestRoomTest, HomeChestButtonOpensANewVisit) {
    PopupHome* home = UiManager::Instance->popupHome.get();
    ASSERT_NE(home, nullptr);
    GameManager::Instance->PrepareGame();
    ASSERT_TRUE(home->IsShown());
    ASSERT_TRUE(home->btnChestRoom->gameObject()->activeSelf());
    // One saved key is enough to show that a visit from the home screen does not depend on the
    // number collected: it still begins with three keys, and the saved one is used up.
    GameBase::SetCollectedKey(1);
    ASSERT_TRUE(home->btnChestRoom->Click());
    EXPECT_FALSE(home->IsShown());
    ASSERT_TRUE(room_->IsShown());
    EXPECT_EQ(room_->tempKey, 3);
    EXPECT_EQ(GameBase::CollectedKey(), 0);
    Click(ChestButton(2));
    room_->Hide();
    room_->Show();  // a new visit: every chest closed again, three keys
    EXPECT_EQ(room_->nOpened, 0);
    EXPECT_EQ(room_->tempKey, 3);
    EXPECT_FALSE(ChestOpen(2));
    // Exactly one listener: none would leave the chest dead on the second visit, and two would
    // handle one tap twice.
    EXPECT_EQ(ChestButton(2)->GetComponent<eng::Button>()->onClick.listenerCount(), 1u);

    // With keys left the back key stays; Continue leads home, without a win award or a new level.
    const int coins = GameBase::TotalCoins();
    room_->OnBackKey();
    EXPECT_TRUE(room_->IsShown());
    // Called directly because the bar that holds the Continue button stays hidden while keys are
    // left.
    room_->OnClickedBtnContinue();
    EXPECT_FALSE(room_->IsShown());
    EXPECT_TRUE(home->IsShown());
    EXPECT_FALSE(UiManager::Instance->popupEndGameWIN->IsShown());
    EXPECT_EQ(GameBase::TotalCoins(), coins);
    EXPECT_EQ(GameBase::CurrentLevel(), 1);
}

// ---- headless road --------------------------------------------------------------------------

TEST(ChestRoomRoad, ThreeKeyWinPlaysTheRoomAndGoesOnToTheWinPopupAndTheNextLevel) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const fs::path dir = fs::temp_directory_path() / ("pinheist-chest-" + std::to_string(getpid()));
    const std::string room = "Canvas/PopupChestRoom/Panel/";
    // The script starts with three saved keys, wins the first level and dumps the state five
    // times: room open, keys spent, video watched, win popup shown, next level running. Escape is
    // pressed with two keys left and must not close the room, or the taps after it would miss.
    // Chest names count from 1, so Chest (1), (5) and (9) are buttons 0, 4 and 8. The waits leave
    // time for delays and animations, so slower ones in the game need longer waits here.
    const auto r = testsupport::RunHeadless(dir,
                                            "pref CLTKY 3\n"
                                            "wait 3.5\n"
                                            "click Canvas/PopupHome/BtnPlay\n"
                                            "wait 1.5\n"
                                            "tap-object \"Pin (1)\"\n"
                                            "wait 8.5\n"
                                            "dump\n"
                                            "tap-object \"Chest (1)\"\n"
                                            "tap-object \"Chest (1)\"\n"  // a double tap
                                            "key escape\n"
                                            "wait 0.3\n"
                                            "tap-object \"Chest (5)\"\n"
                                            "wait 0.3\n"
                                            "tap-object \"Chest (9)\"\n"
                                            "wait 0.5\n"
                                            "dump\n"
                                            "click " +
                                                room +
                                                "BelowPanel/BtnGetKeyAd\n"
                                                "wait 1\n"
                                                "ad watch\n"
                                                "wait 0.4\n"
                                                "dump\n"
                                                "tap-object \"Chest (2)\"\n"
                                                "wait 0.3\n"
                                                "tap-object \"Chest (3)\"\n"
                                                "wait 0.3\n"
                                                "tap-object \"Chest (4)\"\n"
                                                "wait 0.5\n"
                                                "click " +
                                                room +
                                                "BelowPanel/BtnContinue\n"
                                                "wait 0.5\n"
                                                "dump\n"
                                                "click Canvas/PopupEndGameWIN/Panel/BtnContinue\n"
                                                "wait 2.5\n"
                                                "dump\n");
    // Removed before the first assertion, so that a failing run leaves no directory behind; the
    // checks below read what the result already holds.
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 5u);
    const auto &opened = r.dumps[0], &spent = r.dumps[1], &video = r.dumps[2], &won = r.dumps[3],
               &next = r.dumps[4];
    EXPECT_EQ(opened["popups"], nlohmann::json::array({"PopupChestRoom"}));
    EXPECT_EQ(opened["chestRoom"]["tempKey"], 3);
    EXPECT_EQ(opened["prefs"]["CLTKY"], 0);
    EXPECT_EQ(opened["coins"], 0);

    const auto& order = spent["chestRoom"]["orderChests"];
    // The coins were 0 when the room opened, so the balance after three chests must equal the
    // first three amounts. A second payment for the double tap would break this.
    const int fromChests =
        order[0]["amount"].get<int>() + order[1]["amount"].get<int>() + order[2]["amount"].get<int>();
    EXPECT_EQ(spent["chestRoom"]["nOpened"], 3);
    EXPECT_EQ(spent["coins"], fromChests);
    EXPECT_EQ(spent["chestRoom"]["buttons"][0]["held"]["order"], 0);
    EXPECT_EQ(spent["chestRoom"]["buttons"][4]["held"]["order"], 1);
    EXPECT_EQ(spent["chestRoom"]["buttons"][8]["held"]["order"], 2);
    EXPECT_EQ(spent["chestRoom"]["belowPanel"], true);

    EXPECT_EQ(video["chestRoom"]["tempKey"], 3);
    EXPECT_EQ(video["chestRoom"]["keys"], nlohmann::json::array({true, true, true}));
    EXPECT_EQ(video["chestRoom"]["belowPanel"], false);

    // Six chests paid; Continue shows the win popup, which pays its own award once.
    int sixChests = 0;
    // The sequence from the second dump still applies, because the video adds keys to the same
    // visit without a new deal. The first six entries are coins, so their amounts can simply be
    // summed.
    for (int i = 0; i < 6; ++i)
        sixChests += order[i]["amount"].get<int>();
    EXPECT_EQ(won["popups"], nlohmann::json::array({"PopupEndGameWIN"}));
    EXPECT_EQ(won["chestRoom"]["nOpened"], 6);
    // What the six chests did not pay must be the win award. The checks accept 40, 60, 80 and so
    // on, as the exact sum is not fixed here.
    const int award = won["coins"].get<int>() - sixChests;
    EXPECT_GE(award, 40);
    EXPECT_EQ(award % 20, 0);

    EXPECT_EQ(next["state"], "PLAYING");
    EXPECT_EQ(next["level"]["number"], 2);
    // The win popup had already paid when it appeared, so its Continue and the start of level 2
    // must leave the balance as it was.
    EXPECT_EQ(next["coins"], won["coins"]);
    EXPECT_EQ(next["popups"], nlohmann::json::array({"PopupInGame"}));
}

}  // namespace
