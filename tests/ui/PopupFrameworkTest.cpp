// The popup protocol (show / hide order, the stored hide callback, the shared rectangle) and
// UiManager's routing at prepare, start and end, the coin balance and its two anchors.
#include "tests/ui/UiShellTest.h"

#include <vector>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Drives GameManager through EndGame, PrepareGame and StartGame and checks which popups UiManager
// leaves visible; Names builds the expected list as a JSON array, in which order counts. Popups
// made by AddPopup count their hook calls and note whether they were active at the time, which
// exposes the order inside Show and Hide. EndGame brings up its popup only after a wait in game
// time, so Seconds must run before the result is checked. Keys and coins are held by GameBase,
// outside the popups, and are set before the step that reads them.
nlohmann::json Names(std::initializer_list<const char*> names) {
    nlohmann::json out = nlohmann::json::array();
    for (const char* n : names)
        out.push_back(n);
    return out;
}

}  // namespace

class PopupFrameworkTest : public UiShellTest {};

TEST_F(PopupFrameworkTest, EveryPopupStartsHiddenAndShowRunsItsHooksAroundActivation) {
    CountingPopup* popup = AddPopup("Probe");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(ui().popupSetting->IsShown());
    EXPECT_FALSE(ui().popupEndGameWIN->IsShown());

    popup->Show();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(popup->activeAtShowing);
    EXPECT_TRUE(popup->activeAtShown);
    // A visible popup shown again runs both hooks again.
    popup->Show();
    EXPECT_EQ(popup->showing, 2);
    EXPECT_EQ(popup->shown, 2);
    // Active this time, because the second Show does not hide the popup first; OnShowing code
    // cannot count on an inactive object.
    EXPECT_TRUE(popup->activeAtShowing);
    popup->Hide();
    EXPECT_TRUE(popup->activeAtHiding);
    EXPECT_FALSE(popup->activeAtHidden);
}

TEST_F(PopupFrameworkTest, ShowCopiesTheTargetOffsetsAndHideRerunsTheStoredCallback) {
    CountingPopup* popup = AddPopup("Probe");
    auto* target = ui().popupTargetPosition.get();
    ASSERT_NE(target, nullptr);
    // Stretched anchors with offsets: lower-left (20, 80), upper-right (0, 0).
    target->anchoredPosition = {10, 40};
    // With a centred pivot the offsets are 10 + 20/2 = 20 and 40 + 80/2 = 80 at the lower left, 10
    // - 20/2 = 0 and 40 - 80/2 = 0 at the upper right.
    target->sizeDelta = {-20, -80};
    auto* own = popup->GetComponent<eng::RectTransform>();
    own->anchorMin = {0, 0};
    own->anchorMax = {1, 1};
    // A pivot unlike the target's: copying anchoredPosition (10, 40) as it stands would misplace
    // the popup.
    own->pivot = {0, 1};

    int calls = 0;
    // The popup keeps this lambda, which holds calls by reference, so it must not be hidden once
    // this test body has ended.
    popup->Show([&] { ++calls; });
    // The same offsets from its own pivot (top-left).
    EXPECT_FLOAT_EQ(own->sizeDelta.x, -20);
    EXPECT_FLOAT_EQ(own->sizeDelta.y, -80);
    // Pivot x is 0, so x is the left offset, 20; pivot y is 1, so y is the top offset, 0.
    EXPECT_FLOAT_EQ(own->anchoredPosition.x, 20);
    EXPECT_FLOAT_EQ(own->anchoredPosition.y, 0);
    const eng::Rect a = target->ScreenRect(), b = own->ScreenRect();
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
    EXPECT_NEAR(a.w, b.w, 0.01f);
    EXPECT_NEAR(a.h, b.h, 0.01f);

    popup->Hide();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(popup->hiding, 1);
    EXPECT_EQ(popup->hidden, 1);
    // Show without a callback keeps the stored one; a hidden popup hidden again runs it too.
    popup->Show();
    popup->Hide();
    popup->Hide();
    // One run from the first Hide and one from each of the two just made.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(popup->hiding, 3);
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(PopupFrameworkTest, EndPopupsFollowTwoGameSecondsAfterTheEnd) {
    EXPECT_EQ(VisiblePopups(), Names({"PopupInGame"}));
    GameManager::Instance->EndGame(EndGameType::LOSE, false, WinType::Car);
    Seconds(1.9f);
    EXPECT_EQ(VisiblePopups(), Names({"PopupInGame"}));
    // 1.9 + 0.15 = 2.05 s, just past the two-second mark; the margin keeps frame rounding from
    // deciding the result.
    Seconds(0.15f);
    EXPECT_EQ(VisiblePopups(), Names({"PopupEndGameLOSE"}));

    GameManager::Instance->PrepareGame();
    EXPECT_EQ(VisiblePopups(), Names({"PopupHome"}));
    GameManager::Instance->StartGame();
    EXPECT_EQ(VisiblePopups(), Names({"PopupInGame"}));
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Door);
    Seconds(2.05f);
    EXPECT_EQ(VisiblePopups(), Names({"PopupEndGameWIN"}));
    EXPECT_EQ(ui().popupEndGameWIN->winType, WinType::Door);
}

TEST_F(PopupFrameworkTest, ThreeKeysOpenTheChestRoomOnAWinOnly) {
    CountingPopup* chest = AddPopup("PopupChestRoom");
    // UiManager routes through this field, so the probe receives what the real chest room would.
    ui().popupChestRoom = chest;
    GameBase::SetCollectedKey(3);

    GameManager::Instance->EndGame(EndGameType::LOSE, false, WinType::Car);
    Seconds(2.05f);
    EXPECT_FALSE(chest->IsShown());
    EXPECT_TRUE(ui().popupEndGameLOSE->IsShown());
    // A loss leaves the keys alone, and the win below relies on these same three.
    EXPECT_EQ(GameBase::CollectedKey(), 3);

    GameManager::Instance->PrepareGame();
    GameManager::Instance->StartGame();
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Girl);
    Seconds(2.05f);
    EXPECT_TRUE(chest->IsShown());
    EXPECT_FALSE(ui().popupEndGameWIN->IsShown());
    EXPECT_EQ(ui().popupEndGameWIN->winType, WinType::Girl);  // set for the chest room to go on to

    // Two keys: the win popup itself.
    chest->Hide();
    GameBase::SetCollectedKey(2);
    GameManager::Instance->PrepareGame();
    GameManager::Instance->StartGame();
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
    Seconds(2.05f);
    EXPECT_FALSE(chest->IsShown());
    EXPECT_TRUE(ui().popupEndGameWIN->IsShown());
}

TEST_F(PopupFrameworkTest, CoinChangesAreStoredAtOnceAndCounted) {
    struct Case {
        int start, adding, stored;
    };
    // A balance may go below zero (100 - 150 = -50), adding nothing is harmless, and 1250 is long
    // enough to need digit grouping.
    for (const Case& c : std::vector<Case>{{100, -150, -50}, {100, 0, 100}, {0, 1250, 1250}}) {
        GameBase::SetTotalCoins(c.start);
        // The label keeps its own value, so it is set to the case's start rather than left at the
        // previous case's total.
        ui().totalMoneyText->Initialize(c.start);
        ui().OnUpdateTotalCoin(c.adding);
        // Read before any frame has run: the stored total does not wait for the label to finish
        // counting.
        EXPECT_EQ(GameBase::TotalCoins(), c.stored) << c.start << " + " << c.adding;
        // Written through: a fresh read of the store sees it.
        eng::Prefs::Close();
        EXPECT_EQ(GameBase::TotalCoins(), c.stored);
        Seconds(0.6f);
        EXPECT_EQ(ui().totalMoneyText->Value(), c.stored);
        EXPECT_EQ(ui().totalMoneyText->Text()->text, TextCounter::FormatN0(c.stored));
    }
}

TEST_F(PopupFrameworkTest, TheCoinLabelMovesBetweenItsAnchors) {
    // The label's parent is what moves between the anchors, so its position is the one compared.
    eng::GameObject* bar = ui().totalMoneyText->gameObject()->parent();
    auto screenPoint = [](eng::GameObject* g) {
        // Maps each object's local origin to the screen, so objects under different parents can be
        // compared.
        return eng::RectTransform::FrameOf(g).toScreen.Apply({0, 0});
    };
    auto near = [](eng::Vec2 a, eng::Vec2 b) {
        return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
    };
    EXPECT_TRUE(near(screenPoint(bar), screenPoint(ui().totalMoneyTextInGamePosition.get())));
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
    Seconds(2.05f);
    EXPECT_TRUE(near(screenPoint(bar), screenPoint(ui().totalMoneyTextDefaultPosition.get())));
    // Started straight from the end screen, without PrepareGame, so StartGame itself must move the
    // label back.
    GameManager::Instance->StartGame();
    EXPECT_TRUE(near(screenPoint(bar), screenPoint(ui().totalMoneyTextInGamePosition.get())));
    GameManager::Instance->PrepareGame();
    EXPECT_TRUE(near(screenPoint(bar), screenPoint(ui().totalMoneyTextDefaultPosition.get())));
    // The anchors must lie apart, or the checks above would pass even if the label never moved.
    EXPECT_FALSE(near(screenPoint(ui().totalMoneyTextDefaultPosition.get()),
                      screenPoint(ui().totalMoneyTextInGamePosition.get())));
}
