/*
 * Runs a visit in which keys are spent on chests whose prizes are settled beforehand. Showing the
 * room resets the keys, deals the prize order, draws the special prize and then rewires the
 * buttons, and the later steps read what the earlier ones wrote. A tap goes through
 * OpenChestAtIndex, which grants the next prize, plays the opened look and refreshes the panels.
 * The counters tempKey and nOpened are shared by these steps, and a rewarded video refills the
 * first. Continue leaves for the home or win popup, and DumpState reports the same state as JSON.
 */
#include "ui/PopupChestRoom.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>

#include "core/FxManager.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/platform/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupKit.h"
#include "ui/UiManager.h"

namespace {

// Children of a chest button and of its opened look.
constexpr size_t kClosedLook = 0, kOpenedLook = 1;
constexpr size_t kCoinGroup = 1, kOutfitPicture = 2, kCarPicture = 3;
constexpr size_t kAmountText = 1;
// Children of the best-reward panel, by SpecialChestType.
constexpr size_t kBestRewardChildren = 3;
// The key slots' tint: a key left, a key spent.
const eng::Color kKeyBright{1, 1, 1, 1};
const eng::Color kKeyDim{0.5f, 0.5f, 0.5f, 1};
// The opened look pops in and its prize rises out of the chest.
constexpr float kOpenPopFrom = 0.6f;
constexpr float kOpenPopSeconds = 0.3f;
constexpr float kRiseFrom = 70;
constexpr float kRiseSeconds = 0.45f;
// The "won" stamp lands from above.
constexpr float kStampFrom = 1.8f;
// A picture whose avatar is missing shows this child (a stand-in badge) instead.
constexpr const char* kNoAvatarChild = "NoAvatar";

// The popup whose state the dump shows (the last one created).
eng::Ref<PopupChestRoom> g_dumped;

// Shows `avatar` on a prize picture, or its stand-in badge when the catalogue has none.
void ShowAvatar(eng::GameObject* picture, const eng::AssetRef<eng::Sprite>& avatar) {
    if (!picture) return;
    auto* image = picture->GetComponent<eng::Image>();
    if (image) {
        image->sprite = avatar;
        // The image and the badge are switched by opposite conditions, so one of them stands in
        // for the other and a picture without a sprite is not drawn.
        image->SetEnabled(static_cast<bool>(avatar));
    }
    popupkit::SetActive(picture->FindChild(kNoAvatarChild), !avatar);
}

// The prize rises from below its authored place; a rise cut short by a new visit is completed.
void Rise(eng::GameObject* prize) {
    auto* rect = prize ? prize->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) return;
    // Completing the old tween puts the prize back at its authored place before that place is
    // read. Stopped halfway at y = -30 instead of 0, the prize would take -30 as its home and sink
    // lower with each interrupted rise.
    eng::Tweens::Kill(rect, true);
    const eng::Vec2 home = rect->anchoredPosition;
    // A prize whose home is y = 10 starts at y = -60 and travels the 70 units up; OutBack carries
    // it slightly past home before it settles.
    rect->anchoredPosition = home - eng::Vec2{0, kRiseFrom};
    eng::TweenVec2(
        rect, [rect] { return rect->anchoredPosition; }, [rect](eng::Vec2 p) { rect->anchoredPosition = p; },
        home, kRiseSeconds)
        ->SetEase(eng::Ease::OutBack);
}

// Tweens are found by their target: the scale pops run on the object itself, while Rise runs on
// its RectTransform. Both have to be finished to bring the object back to rest.
void CompleteTweens(eng::GameObject* g) {
    if (!g) return;
    eng::Tweens::Kill(g, true);
    if (auto* rect = g->GetComponent<eng::RectTransform>()) eng::Tweens::Kill(rect, true);
}

nlohmann::json ChestJson(const Chest& c) {
    return {{"type", ToString(c.type)}, {"amount", c.amount}};
}

}  // namespace

void PopupChestRoom::SpecialChest::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("value", value);
}

void PopupChestRoom::Reflect(eng::FieldVisitor& v) {
    v("chestRoomConfig", chestRoomConfig);
    v("buttons", buttons);
    v("chestPanel", chestPanel);
    v("keyPanel", keyPanel);
    v("belowPanel", belowPanel);
    v("bestRewardImage", bestRewardImage);
    v("btnGetKeyAd", btnGetKeyAd);
    v("modelOnTopTfs", modelOnTopTfs);
    v("carModelOnTopTfs", carModelOnTopTfs);
    v("nOpened", nOpened);
    v("orderChests", orderChests);
    v("tempKey", tempKey);
    v("specialChest", specialChest);
    v("shopConfig", shopConfig);
    v("btnContinue", btnContinue);
    v("hintText", hintText);
    v("bestRewardWon", bestRewardWon);
    v("panel", panel);
    v("panelTopReserve", panelTopReserve);
    v("panelBottomReserve", panelBottomReserve);
    v("panelSideReserve", panelSideReserve);
}

void PopupChestRoom::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(btnContinue, "PopupChestRoom", [this] { OnClickedBtnContinue(); });
    popupkit::BindButton(btnGetKeyAd ? btnGetKeyAd->gameObject() : nullptr, "PopupChestRoom",
                         [this] { OnClickedBtnGetKeyByAd(); });

    g_dumped = this;
    // The section reads the room through g_dumped and captures nothing, so a dump taken when no
    // room is left yields null JSON instead of touching a dead popup.
    eng::StateDump::AddSection(kDumpSection, [] {
        PopupChestRoom* room = g_dumped.get();
        return room ? room->DumpState() : nlohmann::json();
    });
}

void PopupChestRoom::OnDestroy() {
    // A room that goes away after a newer one has taken over g_dumped leaves the section alone,
    // since it now describes the newer room. An empty reference means nobody is left to describe.
    if (g_dumped.get() == this || !g_dumped) eng::StateDump::RemoveSection(kDumpSection);
}

// ---- a visit --------------------------------------------------------------------------------

void PopupChestRoom::OnShowing() {
    FitPanel();
    if (eng::GameObject* chests = chestPanel.get()) {
        // This tween is dropped without being completed, because the next line sets the scale
        // anyway.
        eng::Tweens::Kill(chests);
        chests->transform().SetLocalScale({kPanelPopFrom, kPanelPopFrom, 1});
        eng::DOScale(chests, 1.0f, kPanelPopSeconds)->SetEase(eng::Ease::OutBack);
    }
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Add(this, "PopupChestRoom::UpdateVideoBtn",
                                 popupkit::Guarded(this, &PopupChestRoom::UpdateVideoBtn));

    // Keys held beyond three are lost with the rest.
    tempKey = kKeysPerVisit;
    GameBase::SetCollectedKey(0);

    const ChestRoomConfig* config = chestRoomConfig.get();
    if (!config) eng::Log::Error("PopupChestRoom: no chestRoomConfig; the room has no prizes");
    const std::vector<Chest> none;
    // Without a config the visit goes on with an empty list: ResetContent then finds no prizes to
    // match with buttons and gives none of them a listener.
    const std::vector<Chest>& chests = config ? config->chests : none;
    if (config && std::none_of(chests.begin(), chests.end(),
                               [](const Chest& c) { return c.type == ChestType::Special; }))
        eng::Log::Error("PopupChestRoom: the chest room config has no Special chest");
    else if (config && static_cast<int>(chests.size()) < kSpecialEndPosition)
        eng::Log::Error("PopupChestRoom: the chest room config has " + std::to_string(chests.size()) +
                        " chests; the special one goes last, not 7th to 9th");
    // A new generator for every visit. It is seeded from the game's generator, which the clock
    // seeds, so a run given a seed deals the same rooms again.
    eng::Rng rng(eng::Random::Game().NextU32());
    const int specialPosition = eng::Random::Range(kSpecialFirstPosition, kSpecialEndPosition);
    orderChests = ShuffledOrder(chests, rng, specialPosition);

    // The order of these calls matters. The best-reward panel shows the prize drawn here, and
    // ResetContent ends by comparing nOpened with the size of orderChests, so the count left from
    // the last visit must be cleared first.
    GetSpecialChest();
    nOpened = 0;
    UpdateBestRewardPanel();
    ResetContent();
}

void PopupChestRoom::OnHiding() {
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Remove(this, "PopupChestRoom::UpdateVideoBtn");
}

std::vector<Chest> PopupChestRoom::ShuffledOrder(const std::vector<Chest>& chests, eng::Rng& rng,
                                                 int specialPosition) {
    // One key is drawn for each chest, in configuration order, so the same generator state and the
    // same list give the same sequence.
    std::vector<int> keys(chests.size());
    for (int& key : keys)
        key = rng.Range(0, std::numeric_limits<int>::max());
    return OrderByKeys(chests, keys, specialPosition);
}

std::vector<Chest> PopupChestRoom::OrderByKeys(const std::vector<Chest>& chests, const std::vector<int>& keys,
                                               int specialPosition) {
    // Positions are sorted rather than the chests, because the comparison needs each chest's key
    // at its original index. Keys {5, 2, 5} give the order 1, 0, 2. If there are fewer keys than
    // chests, the chests without a key are left out.
    std::vector<size_t> order(std::min(chests.size(), keys.size()));
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<Chest> out;
    out.reserve(chests.size());
    for (size_t i : order)
        out.push_back(chests[i]);

    if (out.empty()) return out;
    const auto special =
        std::find_if(out.begin(), out.end(), [](const Chest& c) { return c.type == ChestType::Special; });
    // A swap disturbs only two places. If the special chest was shuffled to position 2 and belongs
    // at 7, the chest at 7 goes to 2 and the others stay put. Without a Special chest the shuffled
    // order stands, and any further Special chest is not looked for.
    if (special != out.end()) {
        const int last = static_cast<int>(out.size()) - 1;
        // The clamp keeps the swap inside a short list: with seven chests the last position is 6,
        // so a requested 8 becomes 6.
        std::iter_swap(special, out.begin() + std::clamp(specialPosition, 0, last));
    }
    return out;
}

std::vector<PopupChestRoom::SpecialChest> PopupChestRoom::SpecialCandidates(const ShopConfig& shop) {
    std::vector<SpecialChest> out;
    // The catalogue index is 0-based but GameBase counts skins from 1, hence the + 1 in the
    // ownership test. The candidate stores the plain index, and whoever grants or previews it adds
    // the 1 again.
    for (size_t i = 0; i < shop.characterSkinList.size(); ++i)
        if (shop.characterSkinList[i].type != ChracterSkinType::GiftCode &&
            !GameBase::IsThisSkinOwned(static_cast<int>(i) + 1))
            out.emplace_back(SpecialChestType::Skin, static_cast<int>(i));
    for (size_t i = 0; i < shop.carSkinList.size(); ++i)
        if (!GameBase::IsThisCarSkinOwned(static_cast<int>(i) + 1))
            out.emplace_back(SpecialChestType::Car, static_cast<int>(i));
    return out;
}

void PopupChestRoom::GetSpecialChest() {
    std::vector<SpecialChest> candidates;
    if (const ShopConfig* shop = shopConfig.get())
        candidates = SpecialCandidates(*shop);
    else
        eng::Log::Error("PopupChestRoom: no shopConfig; the special prize is coins");
    // This covers both a missing catalogue and one with nothing left to win. If the room's config
    // is missing too, the prize is 0 coins.
    if (candidates.empty()) {
        const ChestRoomConfig* config = chestRoomConfig.get();
        specialChest = SpecialChest(SpecialChestType::Money, config ? config->moneyOutOfSkin : 0);
        return;
    }
    // Outfits and cars share one draw, so their odds follow their numbers: with three outfits and
    // one car left, the car comes up one time in four. The list is known not to be empty here, so
    // the range holds at least one index.
    specialChest = candidates[eng::Random::Range(0, static_cast<int>(candidates.size()))];
}

void PopupChestRoom::ResetContent() {
    // Buttons and prizes may differ in number; only the pairs that exist on both sides are wired.
    const size_t n = std::min(buttons.size(), orderChests.size());
    // Sized by the buttons rather than by n, so that DumpState and OpenChestAtIndex can use a
    // button's index directly. The fresh vector also forgets what the last visit revealed.
    _openedPrize = std::vector<int>(buttons.size(), -1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        eng::GameObject* button = buttons[i].get();
        if (!button) continue;
        auto* custom = button->GetComponent<CustomButton>();
        // Chests left closed last time still carry their listener. Without this, a second visit
        // would add another one and a single tap would open two prizes.
        if (custom) custom->onClick.RemoveAllListeners();
        // Buttons beyond the prizes stay closed and do nothing.
        if (i >= n) continue;
        popupkit::SetActive(button->child(kClosedLook), true);
        eng::GameObject* opened = button->child(kOpenedLook);
        popupkit::SetActive(opened, false);
        if (opened) {
            // Animations from the last visit are finished so that every part is back at its
            // authored scale and place. The opened look pops, its children rise, and the amount
            // text sits one level deeper, which is why it is handled separately below.
            CompleteTweens(opened);
            for (size_t k = 0; k < opened->childCount(); ++k)
                CompleteTweens(opened->child(k));
            if (eng::GameObject* coins = opened->child(kCoinGroup)) CompleteTweens(coins->child(kAmountText));
        }
        if (!custom) {
            eng::Log::Error("PopupChestRoom: the chest button '" + button->name() + "' has no CustomButton");
            continue;
        }
        eng::Ref<CustomButton> target(custom);
        // The captured i names the button and not a prize; which prize comes out is decided only
        // at the moment of the tap.
        custom->onClick.AddListener(
            [this, i, target] { OpenChestAtIndex(static_cast<int>(i), target.get()); });
    }
    UpdateBelowPanel();
    UpdateContentKeyPanel();
}

void PopupChestRoom::OpenChestAtIndex(int index, CustomButton* customButton) {
    // A tap without a key is ignored and the chest keeps its listener, so it can still be opened
    // after a video has refilled the keys.
    if (tempKey < 1) return;
    // Every wired button has its prize; a sequence that is somehow spent opens nothing.
    if (nOpened < 0 || nOpened >= static_cast<int>(orderChests.size())) return;
    // The prize depends on how many chests are open, not on index, which only says where the
    // result is recorded. If button 5 is tapped first, it reveals orderChests[0].
    const Chest prize = orderChests[nOpened];

    if (prize.type == ChestType::Special) {
        // The stored value is a list index, so entry 4 is granted as id 5. For the Money case this
        // id is not used and the value itself is the number of coins.
        const int id = specialChest.value + 1;
        switch (specialChest.type) {
            case SpecialChestType::Car:
                GameBase::SetOwnedCarSkin(id, true);
                // The car won is also made the selected one right away, as the outfit is in the
                // next case.
                GameBase::SetSelectingCarSkin(id);
                break;
            case SpecialChestType::Skin:
                GameBase::SetOwnedSkin(id, true);
                GameBase::SetSelectingSkin(id);
                break;
            case SpecialChestType::Money:
                popupkit::PayCoins(specialChest.value, "PopupChestRoom");
                break;
        }
        if (eng::GameObject* stamp = bestRewardWon.get()) {
            // The stamp was switched off when the visit began and appears only here, once the
            // special chest is open. It shrinks from 1.8 times its size to normal.
            stamp->SetActive(true);
            eng::Tweens::Kill(stamp, true);
            stamp->transform().SetLocalScale({kStampFrom, kStampFrom, 1});
            eng::DOScale(stamp, 1.0f, kOpenPopSeconds)->SetEase(eng::Ease::OutBack);
        }
    } else {
        popupkit::PayCoins(prize.amount, "PopupChestRoom");
    }

    eng::GameObject* button = customButton ? customButton->gameObject() : nullptr;
    if (button) {
        ShowOpenedLook(button, prize);
        if (FxManager* fx = FxManager::Instance.get()) {
            eng::GameObject* parent = button->parent();
            eng::GameObject* smoke = fx->SpawnFxSmokeChestUI(button->transform().position(),
                                                             parent ? &parent->transform() : nullptr);
            // A UI effect is placed by its rectangle, not by its world position: put it where the
            // chest is in their common parent.
            UiManager::MoveToAnchor(smoke, button, false);
        } else {
            eng::Log::Error("PopupChestRoom: no FxManager for the chest smoke");
        }
    }
    // Written before nOpened goes up, so the slot holds the position of the prize just revealed.
    // The first chest opened stores 0, not 1.
    if (index >= 0 && index < static_cast<int>(_openedPrize->size())) (*_openedPrize)[index] = nOpened;

    // Both counters change before the panels are refreshed, because UpdateBelowPanel reads the two
    // together to choose between the hint, the bar and the video button.
    ++nOpened;
    --tempKey;
    popupkit::PlayFx(SoundType::REWARD);
    UpdateBelowPanel();
    UpdateContentKeyPanel();
    // An opened chest cannot open again during this visit.
    if (customButton) customButton->onClick.RemoveAllListeners();
}

void PopupChestRoom::ShowOpenedLook(eng::GameObject* button, const Chest& prize) {
    popupkit::SetActive(button->child(kClosedLook), false);
    eng::GameObject* opened = button->child(kOpenedLook);
    if (!opened) {
        eng::Log::Error("PopupChestRoom: the chest button '" + button->name() + "' has no opened look");
        return;
    }
    popupkit::SetActive(opened, true);
    eng::GameObject* coins = opened->child(kCoinGroup);
    eng::GameObject* outfit = opened->child(kOutfitPicture);
    eng::GameObject* car = opened->child(kCarPicture);

    const bool special = prize.type == ChestType::Special;
    const bool showCar = special && specialChest.type == SpecialChestType::Car;
    const bool showOutfit = special && specialChest.type == SpecialChestType::Skin;
    // Coins are shown for ordinary chests and also for a special chest that fell back to Money, so
    // exactly one of the three pictures is on.
    const bool showCoins = !showCar && !showOutfit;
    popupkit::SetActive(coins, showCoins);
    popupkit::SetActive(outfit, showOutfit);
    popupkit::SetActive(car, showCar);

    const ShopConfig* shop = shopConfig.get();
    // The lower bound matters because a negative value cast to size_t would become a huge number.
    // It is used only as a list index, and only for the outfit and car pictures.
    const auto index = static_cast<size_t>(std::max(0, specialChest.value));
    // An index outside the catalogue, or no catalogue at all, passes an empty sprite, which makes
    // ShowAvatar put up the badge.
    if (showOutfit)
        ShowAvatar(outfit, shop && index < shop->characterSkinList.size()
                               ? shop->characterSkinList[index].avatar
                               : eng::AssetRef<eng::Sprite>());
    if (showCar)
        ShowAvatar(car, shop && index < shop->carSkinList.size() ? shop->carSkinList[index].avatar
                                                                 : eng::AssetRef<eng::Sprite>());
    eng::GameObject* prizeShown = showCoins ? coins : showOutfit ? outfit : car;
    if (showCoins && coins) {
        // For a special chest paid in coins the amount lies in specialChest.value, which is also
        // what OpenChestAtIndex paid; the configured chest's own amount is not used.
        const int amount = special ? specialChest.value : prize.amount;
        eng::GameObject* amountObject = coins->child(kAmountText);
        if (auto* text = amountObject ? amountObject->GetComponent<eng::Text>() : nullptr)
            text->SetText("+ " + std::to_string(amount));
        else
            eng::Log::Error("PopupChestRoom: the coin group of '" + button->name() + "' has no amount text");
        if (amountObject) {
            eng::Tweens::Kill(amountObject, true);
            // The text grows from nothing while its coin group rises, so the two animations run on
            // different objects and do not disturb each other.
            amountObject->transform().SetLocalScale({0, 0, 1});
            eng::DOScale(amountObject, 1.0f, kAmountPopSeconds)->SetEase(eng::Ease::OutBack);
        }
    }

    // The chest bursts open and its prize rises out of it.
    eng::Tweens::Kill(opened, true);
    opened->transform().SetLocalScale({kOpenPopFrom, kOpenPopFrom, 1});
    eng::DOScale(opened, 1.0f, kOpenPopSeconds)->SetEase(eng::Ease::OutBack);
    Rise(prizeShown);
}

// ---- panels ---------------------------------------------------------------------------------

void PopupChestRoom::UpdateBelowPanel() {
    eng::GameObject* bar = belowPanel.get();
    const bool noKeys = tempKey == 0;
    // The hint and the bottom bar exclude each other: one shows while keys are left, the other
    // once they are spent.
    popupkit::SetActive(hintText.get(), !noKeys);
    if (bar) {
        popupkit::SetActive(bar, noKeys);
        // The video button goes away when there is nothing left to open. With nine prizes it is
        // still on after the third chest (3 < 9) and off after the ninth (9 < 9 fails), while the
        // bar itself stays up.
        popupkit::SetActive(bar->child(0), nOpened < static_cast<int>(orderChests.size()));
    }
}

void PopupChestRoom::UpdateBestRewardPanel() {
    popupkit::SetActive(bestRewardWon.get(), false);
    eng::GameObject* best = bestRewardImage.get();
    if (!best) return;
    // The enum value doubles as the child index: Money 0, Skin 1, Car 2. Reordering
    // SpecialChestType without reordering the panel's children would show the wrong picture.
    const auto shown = static_cast<size_t>(specialChest.type);
    for (size_t i = 0; i < kBestRewardChildren; ++i)
        popupkit::SetActive(best->child(i), i == shown);
    if (specialChest.type == SpecialChestType::Skin) UpdateModelOnTop(specialChest.value);
    if (specialChest.type == SpecialChestType::Car) UpdateCarModelOnTop(specialChest.value);
}

void PopupChestRoom::UpdateContentKeyPanel() {
    eng::GameObject* keys = keyPanel.get();
    if (!keys) return;
    // The key art keeps its own colours: a spent key is the same art at half brightness.
    for (size_t i = 0; i < keys->childCount(); ++i) {
        eng::GameObject* slot = keys->child(i);
        auto* art = slot ? slot->GetComponent<eng::Graphic>() : nullptr;
        // Keys go dim from the last slot backwards: with two left, slots 0 and 1 are bright and
        // slot 2 is dim.
        if (art) art->SetTint(static_cast<int>(i) < tempKey ? kKeyBright : kKeyDim);
    }
}

void PopupChestRoom::UpdateModelOnTop(int skinIndex) {
    modelpreview::Options options;
    options.hideBat = true;
    // Previews are asked for by id, so the list index is raised by one, just as when the prize is
    // granted.
    modelpreview::Replace(modelOnTopTfs.get(), modelpreview::Kind::Outfit, skinIndex + 1, options);
}

void PopupChestRoom::UpdateCarModelOnTop(int skinIndex) {
    modelpreview::Replace(carModelOnTopTfs.get(), modelpreview::Kind::Car, skinIndex + 1, {});
}

void PopupChestRoom::UpdateVideoBtn() {
    if (CustomButton* button = btnGetKeyAd.get()) {
        AdManager* ads = AdManager::Instance.get();
        // The loaded flag is read afresh on each call, and a missing ad service counts as no
        // video.
        button->UpdateContent(ads && ads->AdRewardIsLoaded, true);
    }
}

// ---- buttons --------------------------------------------------------------------------------

void PopupChestRoom::OnClickedBtnGetKeyByAd() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupChestRoom: no ad service in the scene, no video to show");
        return;
    }
    // The listener goes in before the video starts. It stays registered until the reward sequence
    // takes it out, using the same owner and key.
    ads->adsRewardCallback.Add(this, "PopupChestRoom::OnRewardCallback",
                               popupkit::Guarded(this, &PopupChestRoom::OnRewardCallback));
    ads->ShowVideo();
}

void PopupChestRoom::OnRewardCallback() {
    // The sequence is linked to this popup, which the bare this captured in its callback relies on
    // during the delay.
    eng::Tween::Sequence()
        ->AppendInterval(kRewardDelay)
        .AppendCallback([this] {
            popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
            // Set, not added: the video always leaves three keys.
            tempKey = kKeysPerVisit;
            // Both panels depend on tempKey, so they are refreshed after it is set: the key slots
            // light up again, the bottom bar gives way to the hint, and the chests still closed
            // can be opened.
            UpdateContentKeyPanel();
            UpdateBelowPanel();
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(this, "PopupChestRoom::OnRewardCallback");
        })
        .SetLink(*this);
}

void PopupChestRoom::OnClickedBtnContinue() {
    // Once per showing: a second Continue would show the win popup again, and it pays on show.
    if (!IsShown()) return;
    Hide();
    UiManager* ui = UiManager::Instance.get();
    // A room opened from the home screen has no won level behind it: the win popup would pay a
    // win award and move the player on a level for a level never played. It goes back home.
    if (GameManager::Instance && GameManager::Instance->currentGameState == GameState::PREPARE) {
        if (PopupHome* home = ui ? ui->popupHome.get() : nullptr)
            home->Show();
        else
            eng::Log::Error("PopupChestRoom: no popupHome to go back to");
        // Leaving here even when no home popup was found keeps this branch from ever reaching the
        // win popup.
        return;
    }
    if (PopupEndGame* win = ui ? ui->popupEndGameWIN.get() : nullptr)
        win->Show();
    else
        eng::Log::Error("PopupChestRoom: no popupEndGameWIN to continue to");
}

void PopupChestRoom::OnBackKey() {
    // While a key is left the press does nothing at all.
    if (tempKey < 1) OnClickedBtnContinue();
}

// ---- layout and dump ------------------------------------------------------------------------

void PopupChestRoom::FitPanel() {
    eng::GameObject* g = panel.get();
    // The popup copies its rectangle when shown (after this hook): measure the target's.
    UiManager* ui = UiManager::Instance.get();
    eng::RectTransform* target = ui ? ui->popupTargetPosition.get() : nullptr;
    // The scale changes only when a fit comes back; otherwise the card keeps the one it has. The
    // same factor on both axes preserves its proportions.
    if (std::optional<float> fit = popupkit::FitPanel(g, GetComponent<eng::RectTransform>(), panelTopReserve,
                                                      panelBottomReserve, panelSideReserve, target))
        g->transform().SetLocalScale({*fit, *fit, 1});
}

nlohmann::json PopupChestRoom::DumpState() const {
    nlohmann::json out;
    out["shown"] = IsShown();
    out["tempKey"] = tempKey;
    out["nOpened"] = nOpened;
    nlohmann::json special = {{"type", ToString(specialChest.type)}, {"value", specialChest.value}};
    // Only outfits and cars have an id. For Money the value is an amount of coins, and adding one
    // to it would mean nothing.
    if (specialChest.type != SpecialChestType::Money) special["id"] = specialChest.value + 1;
    out["special"] = special;
    nlohmann::json order = nlohmann::json::array();
    for (const Chest& c : orderChests)
        order.push_back(ChestJson(c));
    out["orderChests"] = order;

    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < buttons.size(); ++i) {
        eng::GameObject* button = buttons[i].get();
        if (!button) {
            // A missing button still takes up an entry, so positions in the dumped list match
            // those in buttons.
            list.push_back(nullptr);
            continue;
        }
        auto* custom = button->GetComponent<CustomButton>();
        eng::GameObject* opened = button->child(kOpenedLook);
        // The listener count tells whether a tap would do anything: it is 0 for an opened chest
        // and for a button beyond the prizes.
        nlohmann::json b = {{"name", button->name()},
                            {"opened", opened && opened->activeSelf()},
                            {"listeners", custom ? custom->onClick.listenerCount() : 0}};
        // Before the first visit _openedPrize has no entries, so the size is checked and the
        // button is reported as holding nothing.
        const int prize = i < _openedPrize->size() ? (*_openedPrize)[i] : -1;
        if (prize >= 0 && prize < static_cast<int>(orderChests.size())) {
            const Chest& c = orderChests[prize];
            nlohmann::json held = {{"order", prize}, {"type", ToString(c.type)}};
            if (c.type == ChestType::Money)
                held["amount"] = c.amount;
            else
                held["special"] = special;
            b["held"] = held;
        } else {
            b["held"] = nullptr;
        }
        list.push_back(b);
    }
    out["buttons"] = list;

    nlohmann::json keys = nlohmann::json::array();
    if (eng::GameObject* panelOfKeys = keyPanel.get())
        for (size_t i = 0; i < panelOfKeys->childCount(); ++i) {
            auto* art = panelOfKeys->child(i) ? panelOfKeys->child(i)->GetComponent<eng::Graphic>() : nullptr;
            // The tint tells the state: bright has red 1 and passes, dim has 0.5 and does not. A
            // slot without a graphic is reported as spent.
            keys.push_back(art && art->tint().r >= kKeyBright.r);
        }
    out["keys"] = keys;
    eng::GameObject* bar = belowPanel.get();
    out["belowPanel"] = bar && bar->activeSelf();
    // This is the button's own flag, not whether it can be seen. At the start of a visit
    // UpdateBelowPanel switches the button on inside a hidden bar, so belowPanel can be false
    // while this is true.
    out["videoButton"] = bar && bar->child(0) && bar->child(0)->activeSelf();
    if (CustomButton* video = btnGetKeyAd.get()) out["videoButtonInteractable"] = video->IsInteractable();
    return out;
}
