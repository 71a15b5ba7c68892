/*
 * Runs a shop popup with an outfit tab and a car tab: it fills the tiles from the catalogue,
 * previews the tapped model on a stage, and unlocks entries for coins or a rewarded video. Owned
 * and worn state lives in GameBase, so a purchase or grant writes there first and then refreshes
 * the tab, which reads it back and rebinds the buttons. A video runs from the tap through a reward
 * handler and a short delay to the grant. Showing the popup fits the previews and opens the outfit
 * tab; leaving hides it through the screen fader if there is one.
 */
#include "ui/PopupSkinShop.h"

#include <algorithm>
#include <string>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "core/SoundType.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "gameplay/Character.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupKit.h"
#include "ui/UiManager.h"

namespace {

// Tile children by position.
constexpr size_t kNormalFrame = 0;
constexpr size_t kSelectedFrame = 1;
constexpr size_t kAvatar = 2;
constexpr size_t kAction = 3;
constexpr size_t kDailyLabel = 4;
constexpr size_t kGiftCodeLabel = 5;

// TileAction recognises a video tile by comparing its button label with this text, so the refresh
// and the dump must share the constant.
constexpr const char* kVideoButtonText = "CLAIM";
constexpr const char* kDailyText = "DAILY";
constexpr const char* kGiftCodeText = "GIFTCODE";
// The reward handlers are added and later removed by owner and name, so both calls must pass the
// same constant.
constexpr const char* kSuitRewardHandler = "PopupSkinShop::OnClickBtnVideoRewardCallbackForSuits";
constexpr const char* kCarRewardHandler = "PopupSkinShop::OnClickBtnVideoRewardCallbackForCars";
constexpr const char* kVideoButtonHandler = "PopupSkinShop::UpdateVideoBtn";

// The popup that owns the dump section (the one created last).
eng::Ref<PopupSkinShop> g_dumpOwner;

// A null tile or an index past the last child gives null: on a tile with five children, index 5
// (the gift code label) is null and the caller's step is skipped.
eng::GameObject* Child(eng::GameObject* tile, size_t index) {
    return tile && index < tile->childCount() ? tile->child(index) : nullptr;
}

template <class T>
T* FirstBelow(eng::GameObject* g) {
    return g ? g->GetComponentInChildren<T>(true) : nullptr;
}

void SetLabel(eng::GameObject* label, const char* text) {
    if (auto* t = FirstBelow<eng::Text>(label)) t->SetText(text);
}

// Reads the state back from the widgets, not the catalogue, so the dump tells what is on screen. A
// hidden or missing button is "none"; a shown one without the exact video text counts as "price".
const char* TileAction(eng::GameObject* tile) {
    eng::GameObject* action = Child(tile, kAction);
    if (!action || !action->activeSelf()) return "none";
    eng::GameObject* text = Child(action, 0);
    auto* label = text ? text->GetComponent<eng::Text>() : nullptr;
    return label && label->text == kVideoButtonText ? "video" : "price";
}

}  // namespace

// The runtime state (tab, leaving flag, pending video ids, measured heights) is not visited here.
void PopupSkinShop::Reflect(eng::FieldVisitor& v) {
    v("shopConfig", shopConfig);
    v("modelOnTopTfs", modelOnTopTfs);
    v("carModelOnTopTfs", carModelOnTopTfs);
    v("lightOnCarPanel", lightOnCarPanel);
    v("suitElements", suitElements);
    v("carElements", carElements);
    v("_currentSelectingSkin", _currentSelectingSkin);
    v("_currentSelectingCarSkin", _currentSelectingCarSkin);
    v("adsIcon", adsIcon);
    v("btnTabCharacter", btnTabCharacter);
    v("btnTabCar", btnTabCar);
    v("imgTabInactive", imgTabInactive);
    v("imgTabActive", imgTabActive);
    v("imgAdButton", imgAdButton);
    v("tabClother", tabClother);
    v("tabCar", tabCar);
    v("bgTabClother", bgTabClother);
    v("bgTabCar", bgTabCar);
    v("btnBack", btnBack);
    v("pagination", pagination);
    v("tabActiveColor", tabActiveColor);
    v("tabActiveRimColor", tabActiveRimColor);
    v("tabInactiveColor", tabInactiveColor);
    v("tabInactiveRimColor", tabInactiveRimColor);
    v("adButtonColor", adButtonColor);
    v("adButtonRimColor", adButtonRimColor);
    v("previewFloor", previewFloor);
    v("outfitPreviewHeight", outfitPreviewHeight);
    v("carPreviewHeight", carPreviewHeight);
    v("previewGrowFrom", previewGrowFrom);
    v("previewMaxScale", previewMaxScale);
}

void PopupSkinShop::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(btnTabCharacter, "PopupSkinShop", [this] { OnTabSelected(0); });
    popupkit::BindButton(btnTabCar, "PopupSkinShop", [this] { OnTabSelected(1); });
    popupkit::BindButton(btnBack, "PopupSkinShop", [this] { OnClickBtnBack(); });
    // The outfit view's pages are grid pages 0 and 1, the car view's page is grid page 2.
    auto follow = [this](const eng::Ref<eng::GameObject>& view, int firstPage) {
        if (auto* scroll = view ? view->GetComponent<eng::ScrollRect>() : nullptr)
            scroll->onPageChanged.AddListener([this, firstPage](int page) {
                // The page counts from 0 within its own view, so the offset maps outfit page 1 to
                // dot 1 and car page 0 to dot 2.
                if (MyPagination* dots = pagination.get()) dots->OnPanelChange(firstPage + page);
                OnPanelChanged();
            });
    };
    follow(tabClother, kFirstOutfitPage);
    follow(tabCar, kCarPage);

    g_dumpOwner = this;
    // The dump callback captures no popup and goes through g_dumpOwner instead, so it answers null
    // once that reference is empty.
    eng::StateDump::AddSection(kDumpSection, [] {
        PopupSkinShop* shop = g_dumpOwner.get();
        return shop ? shop->DumpState() : nlohmann::json(nullptr);
    });
}

void PopupSkinShop::OnDestroy() {
    // A popup created later takes over the section, and destroying the older one must not remove
    // it. An owner reference that is already empty also lets the cleanup run.
    if (g_dumpOwner.get() == this || !g_dumpOwner) {
        eng::StateDump::RemoveSection(kDumpSection);
        g_dumpOwner = nullptr;
    }
}

void PopupSkinShop::FitPreviews() {
    auto fit = [this](eng::GameObject* holder, float needed, eng::Runtime<float>& authoredY) {
        // The model holder sits in a view, and the view sits on the stage: the view is scaled, the
        // stage is measured.
        eng::GameObject* view = holder ? holder->parent() : nullptr;
        eng::GameObject* stage = view ? view->parent() : nullptr;
        auto* rect = view ? view->GetComponent<eng::RectTransform>() : nullptr;
        if (!rect || !stage || needed <= 0) return;
        // Taken only on the first fit, because the last step here overwrites the position; reading
        // it again at the next showing would apply the scale to an already scaled height.
        if (!*_viewsMeasured) *authoredY = rect->anchoredPosition.y;
        const eng::Rect stageRect = eng::RectTransform::FrameOf(stage).rect;
        // A stage 496 high with 620 needed gives 0.8. The clamp stops shrinking at 0.5 and leaves
        // any growth to the step below.
        float scale = std::clamp(stageRect.h / needed, 0.5f, 1.0f);
        // A previewGrowFrom of 0 or less turns growing off.
        if (previewGrowFrom > 0 && stageRect.h > previewGrowFrom) {
            const float viewWidth = rect->sizeDelta.x;
            // With the defaults a stage 1200 high grows by 1.2, and one 1600 high stops at 1.45.
            // The inner max keeps a previewMaxScale below 1 from shrinking the model.
            float grow = std::min(std::max(1.0f, previewMaxScale), stageRect.h / previewGrowFrom);
            // Leaves 5% of the stage width free: a view 900 wide on a stage 1080 wide may grow by
            // 1.14 at most. The max with 1 means this limit can hold growth back but not shrink
            // the view.
            if (viewWidth > 0) grow = std::min(grow, std::max(1.0f, 0.95f * stageRect.w / viewWidth));
            scale *= grow;
        }
        view->transform().SetLocalScale({scale, scale, 1});
        // The shadow on the floor keeps the width of the feet above it.
        if (eng::GameObject* shadow = stage->FindChild("Shadow"))
            shadow->transform().SetLocalScale({scale, scale, 1});
        // Scales the distance to the floor, not the whole height, so the model stays standing on
        // it: an authored height of 388 with the floor at 88 and scale 0.8 gives 88 + 300 * 0.8 =
        // 328.
        rect->anchoredPosition.y = previewFloor + (*authoredY - previewFloor) * scale;
    };
    fit(modelOnTopTfs.get(), outfitPreviewHeight, _outfitViewY);
    fit(carModelOnTopTfs.get(), carPreviewHeight, _carViewY);
    *_viewsMeasured = true;
}

void PopupSkinShop::OnShowing() {
    *_leaving = false;
    // Runs at each showing, so the scale follows the stage's present size.
    FitPreviews();
    // A locked outfit previewed last time may still be stored here; start again from the one worn.
    _currentSelectingSkin = GameBase::SelectingSkin();
    OnTabSelected(0);
    AnalyticsManager::LogEventOpenSkinShop();
}

void PopupSkinShop::OnHiding() {
    // The home popup returns only while the current level has a main character; otherwise nothing
    // is shown in the shop's place.
    if (GameManager::Instance)
        if (Level* level = LevelManager::Current(); level && level->mainCharacter)
            if (UiManager* ui = UiManager::Instance.get())
                if (PopupBase* home = ui->popupHome.get()) home->Show();
    // Drops every refresh handler, those of other popups too.
    if (AdManager* ads = AdManager::Instance.get()) ads->updateVideoBtns.Clear();
}

void PopupSkinShop::SetTabButton(const eng::Ref<eng::GameObject>& button, bool active) {
    eng::GameObject* g = button.get();
    if (!g) return;
    // The open tab's own button is made inert, so it cannot be tapped again.
    if (auto* b = g->GetComponent<CustomButton>()) b->SetInteractable(!active);
    if (auto* image = g->GetComponent<eng::Image>()) {
        const eng::AssetRef<eng::Sprite>& sprite = active ? imgTabActive : imgTabInactive;
        // An unset sprite leaves the image as it is; the colours below still tell the two states
        // apart.
        if (sprite) image->sprite = sprite;
        image->SetColor(active ? tabActiveColor : tabInactiveColor);
        if (auto* panel = dynamic_cast<eng::RoundedPanel*>(image))
            panel->rimColor = active ? tabActiveRimColor : tabInactiveRimColor;
    }
}

// Any index other than 0 or 1 returns before anything changes. The tab must be stored before
// ShowPageDots runs, because pageShown reads it to choose the view and the first page.
void PopupSkinShop::OnTabSelected(int tabIdx) {
    if (tabIdx == 1) {
        popupkit::SetActive(tabCar.get(), true);
        popupkit::SetActive(bgTabCar.get(), true);
        popupkit::SetActive(lightOnCarPanel.get(), true);
        popupkit::SetActive(tabClother.get(), false);
        popupkit::SetActive(bgTabClother.get(), false);
        UpdateCarModelOnTop(GameBase::SelectingCarSkin());
        SetTabButton(btnTabCharacter, false);
        SetTabButton(btnTabCar, true);
        *_tab = 1;
        UpdateCarTabContent();
    } else if (tabIdx == 0) {
        popupkit::SetActive(tabClother.get(), true);
        popupkit::SetActive(bgTabClother.get(), true);
        popupkit::SetActive(tabCar.get(), false);
        popupkit::SetActive(bgTabCar.get(), false);
        popupkit::SetActive(lightOnCarPanel.get(), false);
        SetTabButton(btnTabCharacter, true);
        SetTabButton(btnTabCar, false);
        *_tab = 0;
        UpdateSuitTabContent();
    } else {
        return;
    }
    ShowPageDots();
}

// The second outfit page gives 0 + 1 = 1, the car page 2 + 0 = 2. A view without a ScrollRect
// counts as being on its first page.
int PopupSkinShop::pageShown() const {
    const eng::Ref<eng::GameObject>& view = *_tab == 1 ? tabCar : tabClother;
    auto* scroll = view ? view->GetComponent<eng::ScrollRect>() : nullptr;
    const int page = scroll ? scroll->currentPage() : 0;
    return (*_tab == 1 ? kCarPage : kFirstOutfitPage) + page;
}

void PopupSkinShop::ShowPageDots() {
    if (MyPagination* dots = pagination.get()) dots->OnPanelChange(pageShown());
}

// Puts the tile into a neutral state, then applies the entry's offer, and marks the worn entry
// last. The caller must pass a non-null tile, a loaded shopConfig and an id from 1 to the list
// size, since id - 1 indexes the catalogue unchecked; both tab refreshes ensure this.
void PopupSkinShop::RefreshTile(TileKind kind, eng::GameObject* tile, int id, int price,
                                const eng::AssetRef<eng::Sprite>& avatar) {
    eng::GameObject* action = Child(tile, kAction);
    auto* tileButton = tile->GetComponent<eng::Button>();
    auto* actionButton = action ? action->GetComponent<CustomButton>() : nullptr;
    // Each refresh binds the buttons anew. Without clearing first, a tile refreshed three times
    // would run its action three times for one tap.
    if (tileButton) tileButton->onClick.RemoveAllListeners();
    if (actionButton) actionButton->onClick.RemoveAllListeners();

    popupkit::SetActive(Child(tile, kNormalFrame), true);
    // Must come before the offer is applied: a video entry then writes its own button text over
    // the price.
    if (auto* priceText = FirstBelow<eng::Text>(action)) priceText->SetText(std::to_string(price));
    if (auto* image = FirstBelow<eng::Image>(Child(tile, kAvatar))) image->sprite = avatar;
    popupkit::SetActive(Child(tile, kDailyLabel), false);
    popupkit::SetActive(Child(tile, kSelectedFrame), false);
    popupkit::SetActive(Child(tile, kGiftCodeLabel), false);

    // Bound for owned and locked entries alike; the click handler decides between wearing and
    // previewing.
    if (tileButton)
        tileButton->onClick.AddListener([this, kind, id] {
            if (kind == TileKind::Suit)
                OnClickSuitTile(id);
            else
                OnClickCarTile(id);
        });

    bool owned = false, worn = false;
    enum class Offer { Coins, Video, Daily, GiftCode } offer = Offer::Coins;
    if (kind == TileKind::Suit) {
        const CharacterSkin& e = shopConfig->characterSkinList[static_cast<size_t>(id - 1)];
        owned = GameBase::IsThisSkinOwned(id);
        worn = id == GameBase::SelectingSkin();
        switch (e.type) {
            case ChracterSkinType::Normal:
                offer = Offer::Coins;
                break;
            case ChracterSkinType::Daily:
                offer = Offer::Daily;
                break;
            case ChracterSkinType::WatchAds:
                offer = Offer::Video;
                break;
            case ChracterSkinType::GiftCode:
                offer = Offer::GiftCode;
                break;
        }
    } else {
        const CarSkin& e = shopConfig->carSkinList[static_cast<size_t>(id - 1)];
        owned = GameBase::IsThisCarSkinOwned(id);
        worn = id == GameBase::SelectingCarSkin();
        // Cars know two offers only: whatever is not WatchAds is sold for coins.
        offer = e.type == CarSkinType::WatchAds ? Offer::Video : Offer::Coins;
    }

    switch (offer) {
        case Offer::Coins:
            // The button goes away once the entry is owned, and no buy action is bound then.
            popupkit::SetActive(action, !owned);
            if (!owned && actionButton)
                actionButton->onClick.AddListener([this, kind, id] {
                    if (kind == TileKind::Suit)
                        OnClickBuySuit(id);
                    else
                        OnClickBuyCar(id);
                });
            break;
        case Offer::Daily:
            // No action is offered here for a daily outfit; its label stands in for the button
            // until it is owned.
            popupkit::SetActive(action, false);
            popupkit::SetActive(Child(tile, kDailyLabel), !owned);
            if (!owned) SetLabel(Child(tile, kDailyLabel), kDailyText);
            break;
        case Offer::GiftCode:
            popupkit::SetActive(action, false);
            popupkit::SetActive(Child(tile, kGiftCodeLabel), !owned);
            if (!owned) SetLabel(Child(tile, kGiftCodeLabel), kGiftCodeText);
            break;
        case Offer::Video:
            popupkit::SetActive(Child(tile, kDailyLabel), false);
            popupkit::SetActive(action, !owned);
            // Leaves the switch, not the method, so an owned video entry still reaches the worn
            // check at the end.
            if (owned || !action) break;
            if (auto* text = Child(action, 0) ? Child(action, 0)->GetComponent<eng::Text>() : nullptr)
                text->SetText(kVideoButtonText);
            if (auto* icon = Child(action, 1) ? Child(action, 1)->GetComponent<eng::VectorIcon>() : nullptr)
                icon->icon = adsIcon;
            if (actionButton) {
                actionButton->imgNormal = imgAdButton;
                if (auto* panel = action->GetComponent<eng::RoundedPanel>()) {
                    panel->SetColor(adButtonColor);
                    panel->rimColor = adButtonRimColor;
                }
                actionButton->onClick.AddListener([this, kind, id] {
                    if (kind == TileKind::Suit)
                        OnClickVideoSuit(id);
                    else
                        OnClickVideoCar(id);
                });
                if (AdManager* ads = AdManager::Instance.get()) {
                    // One refresh handler per video button: refreshing a tab again replaces
                    // nothing and adds nothing (the list knows the button already).
                    eng::Ref<CustomButton> button(actionButton);
                    // The handler looks up the button and the ad service when it runs, so either
                    // may be gone by then. OnHiding clears this list, and the next tab refresh
                    // fills it again.
                    ads->updateVideoBtns.Add(actionButton, kVideoButtonHandler, [button] {
                        CustomButton* b = button.get();
                        AdManager* live = AdManager::Instance.get();
                        if (b && live) b->UpdateContent(live->AdRewardIsLoaded, true);
                    });
                }
            }
            break;
    }

    // Comes last because it undoes the neutral frames set at the top.
    if (worn) {
        popupkit::SetActive(Child(tile, kNormalFrame), false);
        popupkit::SetActive(Child(tile, kSelectedFrame), true);
    }
}

void PopupSkinShop::UpdateSuitTabContent() {
    if (const ShopConfig* shop = shopConfig.get()) {
        // The shorter list decides: with 12 tiles and 10 entries, tiles 11 and 12 stay untouched
        // and each id stays within the catalogue.
        const size_t n = std::min(suitElements.size(), shop->characterSkinList.size());
        for (size_t i = 0; i < n; ++i)
            if (eng::GameObject* tile = suitElements[i].get())
                RefreshTile(TileKind::Suit, tile, static_cast<int>(i) + 1, shop->characterSkinList[i].price,
                            shop->characterSkinList[i].avatar);
    } else {
        eng::Log::Error("PopupSkinShop: no shopConfig, the outfit tiles stay as they are");
    }
    // Puts the worn outfit back on the stage, so a caller that wants another one shown must update
    // the model after this refresh.
    UpdateModelOnTop(GameBase::SelectingSkin());
}

void PopupSkinShop::UpdateCarTabContent() {
    if (const ShopConfig* shop = shopConfig.get()) {
        const size_t n = std::min(carElements.size(), shop->carSkinList.size());
        for (size_t i = 0; i < n; ++i)
            if (eng::GameObject* tile = carElements[i].get())
                RefreshTile(TileKind::Car, tile, static_cast<int>(i) + 1, shop->carSkinList[i].price,
                            shop->carSkinList[i].avatar);
    } else {
        eng::Log::Error("PopupSkinShop: no shopConfig, the car tiles stay as they are");
    }
    // As with outfits, a refresh returns the preview to the worn car.
    UpdateCarModelOnTop(GameBase::SelectingCarSkin());
}

void PopupSkinShop::UpdateModelOnTop(int skinIndex) {
    modelpreview::Options options;
    options.scale = kOutfitPreviewScale;
    options.hideBat = true;
    modelpreview::Replace(modelOnTopTfs.get(), modelpreview::Kind::Outfit, skinIndex, options);
}

void PopupSkinShop::UpdateCarModelOnTop(int skinIndex) {
    modelpreview::Options options;
    options.scale = kCarPreviewScale;
    modelpreview::Replace(carModelOnTopTfs.get(), modelpreview::Kind::Car, skinIndex, options);
}

void PopupSkinShop::OnClickSuitTile(int id) {
    _currentSelectingSkin = id;
    // Wearing refreshes the whole tab, because the tile worn before must lose its selected frame
    // too.
    if (GameBase::IsThisSkinOwned(id)) {
        GameBase::SetSelectingSkin(id);
        UpdateSuitTabContent();
    }
    // A locked outfit skips the refresh above and reaches the stage through this call.
    UpdateModelOnTop(_currentSelectingSkin);
}

void PopupSkinShop::OnClickCarTile(int id) {
    _currentSelectingCarSkin = id;
    // A locked car must return before the refresh, which would put the worn car back on the stage
    // in place of the tapped one.
    if (!GameBase::IsThisCarSkinOwned(id)) {
        UpdateCarModelOnTop(id);
        return;
    }
    GameBase::SetSelectingCarSkin(id);
    UpdateCarTabContent();
}

void PopupSkinShop::OnClickBuySuit(int id) {
    _currentSelectingSkin = id;
    const ShopConfig* shop = shopConfig.get();
    // Ids start at 1: with 10 entries, 0 and 11 are both turned away before any coins are touched.
    if (!shop || id < 1 || static_cast<size_t>(id) > shop->characterSkinList.size()) return;
    const int price = shop->characterSkinList[static_cast<size_t>(id - 1)].price;
    // Having exactly the price is enough; with less, the tap ends here without a charge.
    if (GameBase::TotalCoins() < price) return;
    popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
    // The price is passed as a negative amount, 250 as -250. If the payment is refused, the outfit
    // stays locked, as ownership is written only below.
    if (!popupkit::PayCoins(-price, "PopupSkinShop")) return;
    GameBase::SetOwnedSkin(id, true);
    GameBase::SetSelectingSkin(id);
    // Must follow the two writes above, since the refresh reads owned and worn from GameBase.
    UpdateSuitTabContent();
    UpdateModelOnTop(_currentSelectingSkin);
    AnalyticsManager::LogEventOnClickBuySkin(GameBase::SelectingSkin());
}

void PopupSkinShop::OnClickBuyCar(int id) {
    _currentSelectingCarSkin = id;
    const ShopConfig* shop = shopConfig.get();
    if (!shop || id < 1 || static_cast<size_t>(id) > shop->carSkinList.size()) return;
    const int price = shop->carSkinList[static_cast<size_t>(id - 1)].price;
    if (GameBase::TotalCoins() < price) return;
    popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
    // Ownership depends on this result, as with outfits: a refused payment returns before anything
    // is unlocked.
    if (!popupkit::PayCoins(-price, "PopupSkinShop")) return;
    GameBase::SetOwnedCarSkin(id, true);
    GameBase::SetSelectingCarSkin(id);
    UpdateCarTabContent();
    AnalyticsManager::LogEventOnClickBuySkinCar(GameBase::SelectingCarSkin());
}

void PopupSkinShop::OnClickVideoSuit(int id) {
    _currentSelectingSkin = id;
    *_videoSuit = id;
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupSkinShop: no ad service in the scene, no video to show");
        return;
    }
    eng::Ref<PopupSkinShop> self(this);
    // Added before the video starts, so the reward finds its receiver. The handler holds a
    // reference instead of a bare pointer, because it can outlive this call and the popup.
    ads->adsRewardCallback.Add(this, kSuitRewardHandler, [self] {
        if (PopupSkinShop* shop = self.get()) shop->OnClickBtnVideoRewardCallbackForSuits();
    });
    ads->ShowVideo();
}

// Cars keep their own pending id and handler name, so asking for a car video does not overwrite a
// pending outfit.
void PopupSkinShop::OnClickVideoCar(int id) {
    _currentSelectingCarSkin = id;
    *_videoCar = id;
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupSkinShop: no ad service in the scene, no video to show");
        return;
    }
    eng::Ref<PopupSkinShop> self(this);
    ads->adsRewardCallback.Add(this, kCarRewardHandler, [self] {
        if (PopupSkinShop* shop = self.get()) shop->OnClickBtnVideoRewardCallbackForCars();
    });
    ads->ShowVideo();
}

void PopupSkinShop::OnClickBtnVideoRewardCallbackForSuits() {
    // The id is fixed now, so a tile tapped during the delay does not change what is granted. With
    // no pending request (0), the last tapped outfit is used.
    const int id = *_videoSuit > 0 ? *_videoSuit : _currentSelectingSkin;
    // The callback uses this popup directly, so the sequence is linked to it.
    eng::Tween::Sequence()
        ->AppendInterval(kVideoGrantDelay)
        .AppendCallback([this, id] { GrantSuit(id); })
        .SetLink(*this);
}

void PopupSkinShop::OnClickBtnVideoRewardCallbackForCars() {
    // Falls back to the last tapped car when no request is pending.
    const int id = *_videoCar > 0 ? *_videoCar : _currentSelectingCarSkin;
    eng::Tween::Sequence()
        ->AppendInterval(kVideoGrantDelay)
        .AppendCallback([this, id] { GrantCar(id); })
        .SetLink(*this);
}

// Unlocks and wears the outfit without touching coins or checking the id.
void PopupSkinShop::GrantSuit(int id) {
    popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
    // The player may have previewed another outfit since asking for the video, so the selection
    // returns to the granted one.
    _currentSelectingSkin = id;
    GameBase::SetOwnedSkin(id, true);
    GameBase::SetSelectingSkin(id);
    UpdateSuitTabContent();
    UpdateModelOnTop(_currentSelectingSkin);
    AnalyticsManager::LogEventOnClickBuySkin(GameBase::SelectingSkin());
    // The handler has done its work; left in place, it would answer a later video's reward and
    // grant again.
    if (AdManager* ads = AdManager::Instance.get()) ads->adsRewardCallback.Remove(this, kSuitRewardHandler);
    *_videoSuit = 0;
}

void PopupSkinShop::GrantCar(int id) {
    popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
    _currentSelectingCarSkin = id;
    GameBase::SetOwnedCarSkin(id, true);
    GameBase::SetSelectingCarSkin(id);
    UpdateCarTabContent();
    AnalyticsManager::LogEventOnClickBuySkinCar(GameBase::SelectingCarSkin());
    // Removes only the car handler; a pending outfit request keeps its own.
    if (AdManager* ads = AdManager::Instance.get()) ads->adsRewardCallback.Remove(this, kCarRewardHandler);
    *_videoCar = 0;
}

void PopupSkinShop::OnClickBtnBack() {
    if (*_leaving) return;
    *_leaving = true;
    eng::Ref<PopupSkinShop> self(this);
    // Shared by both ways out. With a fader, the popup stays up until the fader calls this.
    auto hide = [self] {
        if (PopupSkinShop* shop = self.get()) shop->Hide();
    };
    if (Fading* fader = Fading::Instance.get()) {
        fader->FadingIn(hide, nullptr);
        return;
    }
    // Without the fader nothing would rebuild the level: hide, then prepare at once.
    eng::Log::Error("PopupSkinShop: no Fading in the scene; the game is prepared without a fade");
    hide();
    if (GameManager::Instance) GameManager::Instance->PrepareGame();
}

nlohmann::json PopupSkinShop::DumpState() const {
    nlohmann::json out;
    out["shown"] = IsShown();
    out["tab"] = *_tab == 1 ? "cars" : "outfits";
    out["_currentSelectingSkin"] = _currentSelectingSkin;
    out["_currentSelectingCarSkin"] = _currentSelectingCarSkin;
    out["page"] = pageShown();
    // The entries parameter is generic because outfits and cars have different entry types; only
    // the size and each price are read from it.
    auto tiles = [](const std::vector<eng::Ref<eng::GameObject>>& elements, auto entries, bool suits) {
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < elements.size(); ++i) {
            eng::GameObject* tile = elements[i].get();
            // An empty slot is left out but still uses up its id: with slot 3 empty, the list runs
            // 1, 2, 4.
            if (!tile) continue;
            const int id = static_cast<int>(i) + 1;
            nlohmann::json t;
            t["id"] = id;
            t["owned"] = suits ? GameBase::IsThisSkinOwned(id) : GameBase::IsThisCarSkinOwned(id);
            t["worn"] = id == (suits ? GameBase::SelectingSkin() : GameBase::SelectingCarSkin());
            // A tile beyond the end of the catalogue reports price 0.
            t["price"] = i < entries.size() ? entries[i].price : 0;
            t["selectedFrame"] = Child(tile, kSelectedFrame) && Child(tile, kSelectedFrame)->activeSelf();
            t["action"] = TileAction(tile);
            eng::GameObject* action = Child(tile, kAction);
            auto* button = action ? action->GetComponent<CustomButton>() : nullptr;
            // A hidden button counts as not interactable, whatever its own state says.
            t["actionInteractable"] = button && action->activeSelf() && button->IsInteractable();
            const char* label = nullptr;
            if (Child(tile, kDailyLabel) && Child(tile, kDailyLabel)->activeSelf() && suits)
                label = kDailyText;
            // Checked second, so the gift code label wins if both labels are active.
            if (Child(tile, kGiftCodeLabel) && Child(tile, kGiftCodeLabel)->activeSelf())
                label = kGiftCodeText;
            t["label"] = label ? nlohmann::json(label) : nlohmann::json(nullptr);
            list.push_back(t);
        }
        return list;
    };
    const ShopConfig* shop = shopConfig.get();
    // Without a shopConfig an empty list stands in, so the tiles are still reported, each with
    // price 0.
    out["outfits"] = tiles(suitElements, shop ? shop->characterSkinList : std::vector<CharacterSkin>{}, true);
    out["cars"] = tiles(carElements, shop ? shop->carSkinList : std::vector<CarSkin>{}, false);
    return out;
}
