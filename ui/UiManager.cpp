/*
 * Switches popups and moves the coin label as a round is prepared, started and ended, sends the
 * back key to the front popup, and updates the coin balance together with its label. Each phase
 * handler hides the popups of the phase being left and shows the one being entered; the end
 * handler does so after a delay. AllPopups feeds both the back key and the state dump, so a popup
 * left out of it is reached by neither.
 */
#include "ui/UiManager.h"

#include <nlohmann/json.hpp>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/Splash.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/StateDump.h"
#include "engine/input/Input.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Canvas.h"
#include "services/AdSdk.h"

namespace {

constexpr const char* kDumpSection = "popups";

void HidePopup(PopupBase* popup) {
    if (popup) popup->Hide();
}
// A missing popup is logged under its field name here, while HidePopup passes over it: hiding
// nothing changes nothing, but failing to show one can leave the player without a screen.
void ShowPopup(PopupBase* popup, const char* field) {
    if (popup)
        popup->Show();
    else
        eng::Log::Error(std::string("UiManager: no ") + field + " in the scene");
}

}  // namespace

void UiManager::Reflect(eng::FieldVisitor& v) {
    v("popupTargetPosition", popupTargetPosition);
    v("popupDebug", popupDebug);
    v("popupHome", popupHome);
    v("popupEndGameWIN", popupEndGameWIN);
    v("popupEndGameLOSE", popupEndGameLOSE);
    v("popupInGame", popupInGame);
    v("popupSetting", popupSetting);
    v("popupLuckySpin", popupLuckySpin);
    v("popupDailyReward", popupDailyReward);
    v("popupCashShop", popupCashShop);
    v("popupSkinShop", popupSkinShop);
    v("popupGetFreeSkin", popupGetFreeSkin);
    v("popupRate", popupRate);
    v("popupFacebook", popupFacebook);
    v("popupGiftCode", popupGiftCode);
    v("popupChestRoom", popupChestRoom);
    v("totalMoneyText", totalMoneyText);
    v("totalMoneyTextInGamePosition", totalMoneyTextInGamePosition);
    v("totalMoneyTextDefaultPosition", totalMoneyTextDefaultPosition);
}

void UiManager::OnCreate() {
    Instance = this;
    // The callback captures nothing and looks up Instance at each dump, so it follows the current
    // manager and gives an empty list when there is none.
    eng::StateDump::AddSection(kDumpSection, [] {
        nlohmann::json out = nlohmann::json::array();
        if (UiManager* ui = Instance.get())
            for (PopupBase* popup : ui->AllPopups())
                if (popup->IsShown()) out.push_back(popup->gameObject()->name());
        return out;
    });
}

void UiManager::OnDestroy() {
    // If another manager has already taken over Instance, the section now serves that one and must
    // stay when this one goes.
    if (Instance.get() == this || !Instance) eng::StateDump::RemoveSection(kDumpSection);
}

namespace {

// Where `g` draws: the sorting order of its outermost canvas, then its path of sibling indices
// from the root (a parent draws before its children, earlier siblings before later ones).
struct DrawPlace {
    int sortingOrder = 0;
    std::vector<int> path;
    // Paths compare element by element and a prefix sorts first, which matches drawing order:
    // {0,2} comes before its child {0,2,1}, and both come before {0,3}.
    bool operator<(const DrawPlace& o) const {
        if (sortingOrder != o.sortingOrder) return sortingOrder < o.sortingOrder;
        return path < o.path;
    }
};

DrawPlace PlaceOf(const eng::GameObject* g) {
    DrawPlace place;
    for (const eng::GameObject* o = g; o; o = o->parent()) {
        place.path.insert(place.path.begin(), o->siblingIndex());
        // The walk goes from the object up to the root, so each canvas found overwrites the one
        // before and the outermost remains. With no canvas on the way the order stays 0.
        if (auto* canvas = o->GetComponent<eng::Canvas>()) place.sortingOrder = canvas->sortingOrder;
    }
    return place;
}

}  // namespace

PopupBase* UiManager::TopMostShownPopup() const {
    PopupBase* top = nullptr;
    DrawPlace topPlace;
    for (PopupBase* popup : AllPopups()) {
        // A popup may count as shown while a parent is inactive; the player cannot see it, so it
        // must not take the back key.
        if (!popup->IsShown() || !popup->gameObject()->activeInHierarchy()) continue;
        DrawPlace place = PlaceOf(popup->gameObject());
        if (!top || topPlace < place) {
            top = popup;
            topPlace = std::move(place);
        }
    }
    return top;
}

// True while the splash, the fader or an ad is over the screen, when the back key must not act on
// a popup beneath it.
bool UiManager::InputCovered() {
    if (Splash::IsCovering()) return true;
    if (Fading* fader = Fading::Instance.get(); fader && fader->IsCovering()) return true;
    return AdSdk::Showing() != nullptr;
}

void UiManager::OnUpdate() {
    if (!eng::Input::GetKeyDown(eng::Key::Escape) || InputCovered()) return;
    // Only the front popup gets the key, so one press does not act on the popups behind it.
    if (PopupBase* top = TopMostShownPopup()) {
        eng::Log::Info("UiManager: back key to " + top->gameObject()->name());
        top->OnBackKey();
    }
}

void UiManager::OnStart() {
    // Initialize also sets the target that later Increase calls add to, so it has to run with the
    // stored balance before the first payout.
    if (TextCounter* coins = totalMoneyText.get())
        coins->Initialize(GameBase::TotalCoins());
    else
        eng::Log::Error("UiManager: no totalMoneyText to show the coin balance");
}

PopupInGame* UiManager::inGame() const {
    return popupInGame.get();
}

// Unset references are left out, so callers can use each pointer without a check. The order of
// this list does not decide which popup is in front; PlaceOf does.
std::vector<PopupBase*> UiManager::AllPopups() const {
    std::vector<PopupBase*> out;
    for (PopupBase* p : std::initializer_list<PopupBase*>{
             popupDebug.get(), popupHome.get(), popupEndGameWIN.get(), popupEndGameLOSE.get(), inGame(),
             popupSetting.get(), popupLuckySpin.get(), popupDailyReward.get(), popupCashShop.get(),
             popupSkinShop.get(), popupGetFreeSkin.get(), popupRate.get(), popupFacebook.get(),
             popupGiftCode.get(), popupChestRoom.get()})
        if (p) out.push_back(p);
    return out;
}

// The label's parent is what gets moved, so everything else in that row goes along. Without a
// label this gives nullptr, and MoveToAnchor then does nothing.
eng::GameObject* UiManager::CoinLabelParent() const {
    TextCounter* coins = totalMoneyText.get();
    return coins ? coins->gameObject()->parent() : nullptr;
}

// With `world` false the anchor's layout values are copied, which lands on the same spot only if
// both parents have matching rectangles. With `world` true the mover keeps its own anchors and is
// shifted to the anchor's place on screen, whatever the parents.
void UiManager::MoveToAnchor(eng::GameObject* mover, eng::GameObject* anchor, bool world) {
    if (!mover || !anchor) return;
    auto* moverRect = mover->GetComponent<eng::RectTransform>();
    auto* anchorRect = anchor->GetComponent<eng::RectTransform>();
    if (!moverRect || !anchorRect) {
        if (world)
            mover->transform().SetPosition(anchor->transform().position());
        else
            mover->transform().SetLocalPosition(anchor->transform().localPosition());
        return;
    }
    if (!world) {
        moverRect->anchorMin = anchorRect->anchorMin;
        moverRect->anchorMax = anchorRect->anchorMax;
        moverRect->anchoredPosition = anchorRect->anchoredPosition;
        return;
    }
    // Shift the mover by the screen distance between the two pivots, measured in the space of
    // the mover's parent.
    const eng::UiFrame target = eng::RectTransform::FrameOf(anchor);
    const eng::UiFrame current = eng::RectTransform::FrameOf(mover);
    const eng::Vec2 screenDelta = target.toScreen.Apply({0, 0}) - current.toScreen.Apply({0, 0});
    const eng::UiFrame parent =
        mover->parent() ? eng::RectTransform::FrameOf(mover->parent()) : eng::RectTransform::RootFrame(mover);
    // anchoredPosition is in the parent's units, so the screen distance is converted back: under a
    // parent scaled by 2, pivots 100 pixels apart need a shift of 50. Only a difference is
    // converted, so the parent's own position must not enter, hence ApplyVector.
    const eng::Vec2 local = parent.toScreen.Inverse().ApplyVector(screenDelta);
    moverRect->anchoredPosition = moverRect->anchoredPosition + local;
}

void UiManager::OnPrepareGame() {
    HidePopup(inGame());
    HidePopup(popupEndGameWIN.get());
    HidePopup(popupEndGameLOSE.get());
    ShowPopup(popupHome.get(), "popupHome");
    MoveToAnchor(CoinLabelParent(), totalMoneyTextDefaultPosition.get(), false);
}

void UiManager::OnStartGame() {
    HidePopup(popupHome.get());
    ShowPopup(inGame(), "popupInGame");
    MoveToAnchor(CoinLabelParent(), totalMoneyTextInGamePosition.get(), false);
}

void UiManager::OnEndGame(EndGameType type, WinType winType) {
    // Game time: the end of a level has set the time scale back to 1.
    eng::Tween::Sequence()
        ->AppendInterval(kEndPopupDelay)
        .AppendCallback([this, type, winType] {
            // The steps shared by every outcome come first, because the branches below return
            // early.
            MoveToAnchor(CoinLabelParent(), totalMoneyTextDefaultPosition.get(), true);
            HidePopup(inGame());
            if (type == EndGameType::LOSE) {
                ShowPopup(popupEndGameLOSE.get(), "popupEndGameLOSE");
                return;
            }
            // Set before any popup shows, and also when the chest room comes first, since that
            // path ends at the win popup too.
            if (PopupEndGame* win = popupEndGameWIN.get()) win->winType = winType;
            // Having exactly kKeysForChestRoom keys is already enough for the chest room; only
            // fewer go straight to the win popup.
            if (GameBase::CollectedKey() < kKeysForChestRoom) {
                ShowPopup(popupEndGameWIN.get(), "popupEndGameWIN");
                return;
            }
            // The chest room continues to the win popup itself.
            if (PopupBase* chestRoom = popupChestRoom.get()) {
                chestRoom->Show();
                return;
            }
            // A scene without its chest room would leave the player with no screen at all: say
            // so and show the win popup; the keys stay counted for a room that is there.
            eng::Log::Error("UiManager: no popupChestRoom in the scene; the win popup shows instead");
            ShowPopup(popupEndGameWIN.get(), "popupEndGameWIN");
        })
        .SetLink(*this);
}

void UiManager::OnUpdateTotalCoin(int addingValue) {
    // The label counts up over a moment while the balance is stored at once. Increase adds to the
    // label's own target rather than to the stored balance, so the two agree as long as coin
    // changes pass through here. Both stop at the same limit: 2147483600 plus 100 gives 2147483647
    // in each.
    if (TextCounter* coins = totalMoneyText.get()) coins->Increase(addingValue);
    // Saturating: a payout at a balance near the 32-bit limit keeps the limit instead of wrapping.
    GameBase::SetTotalCoins(eng::SaturatingAdd(GameBase::TotalCoins(), addingValue));
}
