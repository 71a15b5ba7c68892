/*
 * Runs a prize wheel with a daily allowance of free and video-paid spins. Either kind lowers its
 * counter, rebuilds the slots through UpdateContent and calls Spin, which draws the prize by
 * weight before the wheel moves; the tween then turns the wheel to that slot and ShowPrize opens
 * the claim card. The prize waits in _reward until the claim pays it, and the next opening drops
 * it if unclaimed. One index ties together the reward list, the slot pictures and the resting
 * angle, so their order must stay the same. The allowances live in GameBase, outside the popup.
 */
#include "ui/PopupLuckySpin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Transform.h"
#include "engine/platform/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupKit.h"
#include "ui/PopupModelView.h"
#include "ui/UiManager.h"

namespace {

// The pointer rocks this far (degrees) at each slot and swings back in this time.
constexpr float kTickSwing = 14.0f;
constexpr float kTickBackSeconds = 0.12f;
// Wheel slot pictures: the model views draw this many pixels per unit.
constexpr float kSlotOutfitPixelsPerUnit = 72.0f;
constexpr float kSlotCarPixelsPerUnit = 50.0f;

// Shortest text that reads back as the same float ("37.5", "94").
std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::string OneDecimal(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

// The text of a slot's pill: on the pill itself or on its child "Text".
eng::Text* LabelOf(eng::GameObject* pill) {
    if (auto* text = pill->GetComponent<eng::Text>()) return text;
    eng::GameObject* child = pill->FindChild("Text");
    return child ? child->GetComponent<eng::Text>() : nullptr;
}

// Each slot carries two weights, one per kind of spin. Summing and drawing must pass the same
// flag, or r would be measured against the other scale.
float Weight(const GachaReward& reward, bool isSpinWithAds) {
    return isSpinWithAds ? reward.rateAds : reward.rateNormal;
}

nlohmann::json RewardJson(const GachaReward& reward) {
    return {{"type", ToString(reward.type)},
            {"amountMin", reward.amountMin},
            {"amountMax", reward.amountMax},
            {"rateNormal", reward.rateNormal},
            {"rateAds", reward.rateAds}};
}

}  // namespace

void PopupLuckySpin::Reflect(eng::FieldVisitor& v) {
    v("gachaConfig", gachaConfig);
    v("btnSpinFree", btnSpinFree);
    v("shopConfig", shopConfig);
    v("btnSpinByVideo", btnSpinByVideo);
    v("enableVideoBtn", enableVideoBtn);
    v("txtNumberSpinVideoLeft", txtNumberSpinVideoLeft);
    v("spinTable", spinTable);
    v("spinItems", spinItems);
    v("receiverRewardPanel", receiverRewardPanel);
    v("receiverRewardIcon", receiverRewardIcon);
    v("receiverRewardNumber", receiverRewardNumber);
    v("addMoney", addMoney);
    v("characterSkinIndex", characterSkinIndex);
    v("carSkinIndex", carSkinIndex);
    v("currentGachaRewardList", currentGachaRewardList);
    v("btnClaim", btnClaim);
    v("btnExit", btnExit);
    v("wheelPointer", wheelPointer);
    v("panel", panel);
    v("claimCard", claimCard);
    v("receiverRewardCaption", receiverRewardCaption);
    v("panelTopReserve", panelTopReserve);
    v("panelBottomReserve", panelBottomReserve);
}

void PopupLuckySpin::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(btnSpinFree.get(), [this] { OnClickBtnSpin(); });
    popupkit::BindButton(btnSpinByVideo.get(), [this] { OnClickBtnSpinWithAds(); });
    popupkit::BindButton(btnClaim.get(), [this] { OnClickedBtnClaim(); });
    popupkit::BindButton(btnExit.get(), [this] { OnClickedBtnExit(); });
    eng::Ref<PopupLuckySpin> self(this);
    _dumpOwner = self;
    // The registry outside the popup keeps this function, so it holds a Ref and answers null once
    // the popup is gone.
    eng::StateDump::AddSection(kDumpSection, [self]() -> nlohmann::json {
        const PopupLuckySpin* popup = self.get();
        return popup ? popup->DumpState() : nlohmann::json();
    });
}

void PopupLuckySpin::OnDestroy() {
    // A popup of a scene loaded since then owns the section now.
    if (_dumpOwner.get() == this || !_dumpOwner) eng::StateDump::RemoveSection(kDumpSection);
}

GachaConfig* PopupLuckySpin::Config() const {
    return gachaConfig.get();
}

void PopupLuckySpin::OnShowing() {
    // A spin left turning when the popup closed (or one a leftover video handler started while
    // it was closed) would go on under the fresh wheel and let a second spin start over it: it
    // ends here, unpaid, as a prize left unclaimed does.
    StopSpin();
    // Comes after StopSpin because the redraw puts the wheel at 0, and a live tween would turn it
    // away again on its next step.
    UpdateContent();
    popupkit::SetActive(receiverRewardPanel.get(), false);
    // A prize left unclaimed is not granted: each opening starts without one.
    _reward.reset();
    FitContent();
    // Showing the popup while it is up must not leave a second refresh behind after it hides.
    if (AdManager* ads = AdManager::Instance.get();
        ads && !ads->updateVideoBtns.Contains(this, "PopupLuckySpin::UpdateVideoBtn"))
        ads->updateVideoBtns.Add(this, "PopupLuckySpin::UpdateVideoBtn",
                                 popupkit::Guarded(this, &PopupLuckySpin::UpdateVideoBtn));
}

// Drops the button refresh and ends a turning wheel. The entry in adsRewardCallback is left alone:
// SpinWithAdsStep takes it out once a granted video has been used.
void PopupLuckySpin::OnHidden() {
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Remove(this, "PopupLuckySpin::UpdateVideoBtn");
    StopSpin();
}

void PopupLuckySpin::StopSpin() {
    // The spin ends without reaching ShowPrize; clearing the pointer afterwards makes IsSpinning
    // false.
    if (*_spinTween) (*_spinTween)->Kill();
    *_spinTween = nullptr;
}

bool PopupLuckySpin::IsSpinning() const {
    return *_spinTween && (*_spinTween)->IsActive();
}

// Enabling needs three things at once: an ad service, a loaded video and the allowance flag, which
// RefillAndButtons sets and Spin clears. A change of the flag reaches the button at the next call
// from the ad facade's list.
void PopupLuckySpin::UpdateVideoBtn() {
    if (CustomButton* button = btnSpinByVideo.get()) {
        AdManager* ads = AdManager::Instance.get();
        button->UpdateContent(ads && ads->AdRewardIsLoaded && enableVideoBtn, true);
    }
}

void PopupLuckySpin::UpdateContent() {
    eng::Log::Info("spin UpdateContent");
    // The refill goes first: RedrawWheel prints the video spins left, so the other order would
    // show the old count on the first opening of a day.
    RefillAndButtons();
    RedrawWheel();
}

void PopupLuckySpin::RefillAndButtons() {
    const int today = GameBase::TodayDayOfMonth();
    // The stored day marks the last refill. Equal to today, the counters stand and the free button
    // follows its counter; different, as 14 against 15, both counters are set anew and the day is
    // stored.
    if (GameBase::LastDayGetFreeSpin() == today) {
        if (CustomButton* free = btnSpinFree.get()) {
            if (GameBase::GachaSpinFreeTime() >= 1)
                free->SetEnable();
            else
                free->SetDisable();
        }
    } else {
        eng::Log::Info("add spin");
        const GachaConfig fallback;
        const GachaConfig* config = Config() ? Config() : &fallback;
        if (!Config())
            eng::Log::Error("PopupLuckySpin: no gachaConfig; the allowances come from the defaults");
        // Spins left from an earlier day are not carried over.
        GameBase::SetGachaSpinVideoTime(config->maxRewardVideoToWatchEachDay);
        GameBase::SetGachaSpinFreeTime(config->maxFreeVideoEachDay);
        // Without this, later calls today would refill again and give back the spins already used.
        GameBase::SetLastDayGetFreeSpin(today);
        if (CustomButton* free = btnSpinFree.get()) free->SetEnable();
        if (CustomButton* video = btnSpinByVideo.get()) video->SetEnable();
    }
    enableVideoBtn = GameBase::GachaSpinVideoTime() >= 1;
}

// Returns the list index of the first skin not owned, or -1 without a shop, with an empty list or
// with every skin owned. Ownership is kept by id, which is index + 1: with skins 1 and 2 owned the
// result is 2, meaning skin 3.
int PopupLuckySpin::GetAvaiableCharacterSkinIndex() const {
    const ShopConfig* shop = shopConfig.get();
    if (!shop) return -1;
    for (size_t i = 0; i < shop->characterSkinList.size(); ++i)
        if (!GameBase::IsThisSkinOwned(static_cast<int>(i) + 1)) return static_cast<int>(i);
    return -1;
}

// No draw takes place: the first car not owned in list order is returned, so the slot and the
// prize card agree while ownership stays unchanged. The -1 and index + 1 rules match the outfit
// search.
int PopupLuckySpin::GetRandomCarSkinAvaiable() const {
    const ShopConfig* shop = shopConfig.get();
    if (!shop) return -1;
    for (size_t i = 0; i < shop->carSkinList.size(); ++i)
        if (!GameBase::IsThisCarSkinOwned(static_cast<int>(i) + 1)) return static_cast<int>(i);
    return -1;
}

void PopupLuckySpin::RedrawWheel() {
    currentGachaRewardList.clear();
    const GachaConfig* config = Config();
    if (config) {
        const bool noOutfit = GetAvaiableCharacterSkinIndex() == -1;
        const bool noCar = GetRandomCarSkinAvaiable() == -1;
        // One entry goes in for each configured prize, swapped or not, so a prize keeps its slot
        // number. A replacement brings its own weights, which Spin adds up afresh.
        for (const GachaReward& g : config->gachaRewardList) {
            if (g.type == GachaRewardType::CHARACTER_SKIN && noOutfit)
                currentGachaRewardList.push_back(config->rewardReplaceCharacterSkin);
            else if (g.type == GachaRewardType::CAR_SKIN && noCar)
                currentGachaRewardList.push_back(config->rewardReplaceCarSkin);
            else
                currentGachaRewardList.push_back(g);
        }
    }
    if (config && currentGachaRewardList.size() != spinItems.size())
        eng::Log::Error("PopupLuckySpin: the wheel has " + std::to_string(spinItems.size()) +
                        " slot pictures for " + std::to_string(currentGachaRewardList.size()) +
                        " prizes; prizes past the pictures show nowhere");
    // ShowSlot indexes this list, so it is sized first. Entries already there keep their value;
    // new ones get 0, meaning no model is shown.
    _slotModelIds->resize(spinItems.size(), 0);
    for (size_t i = 0; i < currentGachaRewardList.size() && i < spinItems.size(); ++i)
        ShowSlot(static_cast<int>(i), currentGachaRewardList[i]);
    SetWheelAngle(0);
    if (eng::Text* label = txtNumberSpinVideoLeft.get())
        label->SetText(
            DailyText(GameBase::GachaSpinVideoTime(), config ? config->maxRewardVideoToWatchEachDay
                                                             : GachaConfig().maxRewardVideoToWatchEachDay));
}

std::string PopupLuckySpin::DailyText(int left, int perDay) {
    return "DAILY " + std::to_string(left) + "/" + std::to_string(perDay);
}

// Chooses one look for the slot: the reward's picture, else the avatar of the item on offer, else
// that item's model, with the coin art for money without a picture. i must be within spinItems and
// _slotModelIds, which RedrawWheel's loop ensures. Slots are redrawn in place, so parts left from
// an earlier reward are switched off as well as new ones on.
void PopupLuckySpin::ShowSlot(int i, const GachaReward& reward) {
    eng::GameObject* item = spinItems[static_cast<size_t>(i)].get();
    if (!item) return;
    // The reward's own picture, at its native size; without one the slot's drawn art stands in.
    const eng::Sprite* picture = reward.image.get();
    const bool outfit = reward.type == GachaRewardType::CHARACTER_SKIN;
    const bool car = reward.type == GachaRewardType::CAR_SKIN;
    // An outfit or car slot without a picture of its own shows the avatar of the item it would
    // pay now (the first one not owned), or else that item's model.
    int itemId = 0;
    std::shared_ptr<eng::Sprite> avatar;
    if (!picture && (outfit || car)) {
        const int index = outfit ? GetAvaiableCharacterSkinIndex() : GetRandomCarSkinAvaiable();
        if (const ShopConfig* shop = shopConfig.get(); shop && index >= 0) {
            itemId = index + 1;
            avatar = outfit ? shop->characterSkinList[static_cast<size_t>(index)].avatar.shared()
                            : shop->carSkinList[static_cast<size_t>(index)].avatar.shared();
        }
    }
    if (auto* image = item->GetComponent<eng::Image>()) {
        if (picture) {
            image->sprite = reward.image;
            image->SetNativeSize();
        }
        image->SetEnabled(picture != nullptr);
    }
    if (eng::GameObject* avatarObject = item->FindChild("Avatar")) {
        avatarObject->SetActive(!picture && avatar);
        if (auto* image = avatarObject->GetComponent<eng::Image>(); image && avatar) image->SetSprite(avatar);
    }
    popupkit::SetActive(item->FindChild("Coins"), reward.type == GachaRewardType::MONEY && !picture);
    if (eng::GameObject* amount = item->FindChild("Amount")) {
        amount->SetActive(reward.type == GachaRewardType::MONEY);
        if (auto* text = LabelOf(amount))
            text->SetText(reward.amountMin == reward.amountMax
                              ? std::to_string(reward.amountMin)
                              : std::to_string(reward.amountMin) + "-" + std::to_string(reward.amountMax));
    }
    if (eng::GameObject* label = item->FindChild("Label")) {
        label->SetActive(outfit || car);
        if (auto* text = LabelOf(label)) text->SetText(outfit ? "SKIN" : "CAR");
    }
    eng::GameObject* holder = item->FindChild("Model");
    const bool showModel = !picture && !avatar && itemId > 0;
    int& shownId = (*_slotModelIds)[static_cast<size_t>(i)];
    // The sign separates the two catalogues: outfit 3 is 3, car 3 is -3, no model is 0. An outfit
    // and a car with the same id thus count as different.
    const int wanted = showModel ? (outfit ? itemId : -itemId) : 0;
    // UpdateContent runs at each opening, spin and claim; comparing with the recorded id avoids
    // rebuilding a model that is already there.
    if (holder && wanted != shownId) {
        if (showModel) {
            auto* view = holder->GetComponent<PopupModelView>();
            if (view) view->pixelsPerUnit = outfit ? kSlotOutfitPixelsPerUnit : kSlotCarPixelsPerUnit;
            modelpreview::Options options;
            options.hideBat = true;
            options.activateHolderFirst = true;
            modelpreview::Replace(holder, outfit ? modelpreview::Kind::Outfit : modelpreview::Kind::Car,
                                  itemId, options);
        } else {
            modelpreview::ClearHolder(holder, false);
        }
        shownId = wanted;
    }
    popupkit::SetActive(holder, showModel);
}

// Places the wheel without sound. Setting _tickedSlots to the slot of the new angle keeps the next
// turn from counting the jump as a passed slot.
void PopupLuckySpin::SetWheelAngle(float degrees) {
    *_angle = degrees;
    *_tickedSlots = static_cast<int>(std::floor(degrees / kSlotDegrees));
    if (eng::GameObject* wheel = spinTable.get()) wheel->transform().SetLocalEulerAngles({0, 0, degrees});
}

void PopupLuckySpin::TurnWheelTo(float degrees) {
    *_angle = degrees;
    if (eng::GameObject* wheel = spinTable.get()) wheel->transform().SetLocalEulerAngles({0, 0, degrees});
    TickPastSlots();
}

void PopupLuckySpin::TickPastSlots() {
    // floor gives the number of slot borders passed since 0. A long frame that goes from slot 4 to
    // slot 7 makes one tick, not three.
    const int passed = static_cast<int>(std::floor(*_angle / kSlotDegrees));
    if (passed == *_tickedSlots) return;
    *_tickedSlots = passed;
    // A spin started behind the closed popup (a video granted to a handler left from before)
    // turns unheard.
    if (!IsShown()) return;
    popupkit::PlayFx(SoundType::CLICK_ON_BUTTON);
    if (eng::GameObject* pointer = wheelPointer.get()) {
        // The wheel turns anticlockwise: its pegs push the pointer's tip to the right.
        eng::Tweens::Kill(pointer);
        pointer->transform().SetLocalEulerAngles({0, 0, kTickSwing});
        eng::DOLocalRotate(pointer, {0, 0, 0}, kTickBackSeconds)->SetEase(eng::Ease::OutSine);
    }
}

void PopupLuckySpin::OnClickBtnSpin() {
    // The order matters: the counter drops first so UpdateContent works from the new value, and
    // Spin comes last because it draws from the rebuilt list and disables the free button again.
    // max keeps a counter of 0 at 0.
    GameBase::SetGachaSpinFreeTime(std::max(0, GameBase::GachaSpinFreeTime() - 1));
    UpdateContent();
    Spin(false);
}

void PopupLuckySpin::OnClickBtnSpinWithAds() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupLuckySpin: no ad service in the scene, no video to show");
        return;
    }
    // One video pays one spin: a second press before the video shows, or a handler left from a
    // video closed early, must not subscribe the spin twice.
    if (!ads->adsRewardCallback.Contains(this, "PopupLuckySpin::OnRewardCallback"))
        ads->adsRewardCallback.Add(this, "PopupLuckySpin::OnRewardCallback",
                                   popupkit::Guarded(this, &PopupLuckySpin::OnRewardCallback));
    // Shown after subscribing, so a grant finds the handler in the list. The press itself spends
    // nothing; the counter drops in SpinWithAdsStep.
    ads->ShowVideo();
}

void PopupLuckySpin::OnRewardCallback() {
    // The spin waits kVideoSpinDelay after the grant. The popup may be gone by then, hence the Ref
    // in the callback and the link to this object.
    eng::Ref<PopupLuckySpin> self(this);
    eng::Tween::Sequence()
        ->AppendInterval(kVideoSpinDelay)
        .AppendCallback([self] {
            if (PopupLuckySpin* popup = self.get()) popup->SpinWithAdsStep();
        })
        .SetLink(*this);
}

// Takes the same steps as a free spin, with the video counter and the video weights. The handler
// is removed at the end, even when Spin finds no slots, so the next press can subscribe it again
// for one more spin.
void PopupLuckySpin::SpinWithAdsStep() {
    const int before = GameBase::GachaSpinVideoTime();
    eng::Log::Info("GachaSpinVideoTime " + std::to_string(before));
    GameBase::SetGachaSpinVideoTime(std::max(0, before - 1));
    UpdateContent();
    Spin(true);
    if (AdManager* ads = AdManager::Instance.get())
        ads->adsRewardCallback.Remove(this, "PopupLuckySpin::OnRewardCallback");
}

// Walks the slots, taking each weight off r until r fits in one. With weights 10, 30 and 60, r =
// 35 leaves 25 after slot 0 and lands in slot 1; r = 10 still belongs to slot 0. Slot 0 is also
// the answer when float rounding leaves r above the last weight, and for an empty list, which the
// caller must rule out before indexing.
int PopupLuckySpin::DrawSlot(const std::vector<GachaReward>& slots, bool isSpinWithAds, float r) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const float weight = Weight(slots[i], isSpinWithAds);
        if (r <= weight) return static_cast<int>(i);
        r -= weight;
    }
    return 0;
}

void PopupLuckySpin::Spin(bool isSpinWithAds) {
    eng::Log::Info(std::string("Spin isSpinWithAds: ") + (isSpinWithAds ? "true" : "false"));
    // The free button and the video flag go off for the turn and the claim card; UpdateContent
    // works them out again after the claim or at the next opening.
    if (CustomButton* free = btnSpinFree.get()) free->SetDisable();
    enableVideoBtn = false;
    if (currentGachaRewardList.empty()) {
        eng::Log::Error("PopupLuckySpin: the wheel has no slots to draw from; no spin");
        return;
    }

    float sum = 0;
    for (const GachaReward& slot : currentGachaRewardList)
        sum += Weight(slot, isSpinWithAds);
    const float r = eng::Random::Range(0.0f, sum);
    eng::Log::Info("randomRate: " + FloatText(r) + ", sumRate: " + FloatText(sum));
    const int index = DrawSlot(currentGachaRewardList, isSpinWithAds, r);
    // The outcome is fixed here; the turning that follows just displays it.
    _reward = currentGachaRewardList[static_cast<size_t>(index)];
    eng::Log::Info("indexInWheel: " + std::to_string(index));

    const int turns = eng::Random::Range(kMinTurns, kMaxTurns + 1);
    const int offset = eng::Random::Range(kMinOffset, kMaxOffset + 1);
    // Whole turns do not change the resting place: index 2 with 5 turns and offset 10 gives 2 *
    // kSlotDegrees + 1810, the same spot as 2 * kSlotDegrees + 10. The offset varies the exact
    // stopping angle.
    const float z = static_cast<float>(index) * kSlotDegrees + static_cast<float>(turns) * 360.0f +
                    static_cast<float>(offset);
    eng::Log::Info("endRotation: (0.0, 0.0, " + OneDecimal(z) + ")");
    *_lastDraw = Draw{isSpinWithAds, index, r, sum, turns, offset, z};

    if (*_spinTween) (*_spinTween)->Kill();
    // z counts from 0, so the wheel goes back there first; starting from the last resting angle
    // would change the length of the turn. The old tween is stopped before that, as it would write
    // its own angle.
    SetWheelAngle(0);
    // The callbacks hold a Ref because they run later, when the popup may be gone. The duration
    // equals the number of turns, so 5 turns take 5 seconds and the average speed stays about the
    // same.
    eng::Ref<PopupLuckySpin> self(this);
    *_spinTween = eng::TweenFloat(
                      this, [self] { return self ? self->WheelAngle() : 0.0f; },
                      [self](float angle) {
                          if (PopupLuckySpin* popup = self.get()) popup->TurnWheelTo(angle);
                      },
                      z, static_cast<float>(turns))
                      ->SetEase(eng::Ease::InOutSine)
                      .OnComplete([self] {
                          if (PopupLuckySpin* popup = self.get()) popup->ShowPrize();
                      });
}

// Runs when the turn completes. It decides the details the draw left open, the money amount or the
// item index, and stores them in fields, so the claim pays what the card shows. Nothing is granted
// here.
void PopupLuckySpin::ShowPrize() {
    *_spinTween = nullptr;
    eng::Log::Info("spin complete!!");
    popupkit::PlayFx(SoundType::REWARD);
    popupkit::SetActive(receiverRewardPanel.get(), true);
    if (!_reward) return;
    PopInClaimCard();

    eng::GameObject* icon = receiverRewardIcon.get();
    if (icon) {
        eng::Tweens::Kill(icon);
        icon->transform().SetLocalScale({kPrizeFromScale, kPrizeFromScale, 1});
        eng::DOScale(icon, kPrizeToScale, kPrizeSeconds)->SetEase(eng::Ease::InBack);
        for (size_t k = 0; k < icon->childCount(); ++k)
            icon->child(k)->SetActive(false);
    }
    // The child order is fixed by the calls below: 0 for coins, 1 for an outfit, 2 for a car. A
    // missing icon or child is logged and yields null.
    auto iconChild = [icon](size_t k) -> eng::GameObject* {
        eng::GameObject* child = icon ? icon->child(k) : nullptr;
        if (!child) eng::Log::Error("PopupLuckySpin: the prize picture has no child " + std::to_string(k));
        return child;
    };
    eng::GameObject* number = receiverRewardNumber ? receiverRewardNumber->gameObject() : nullptr;
    if (eng::Text* caption = receiverRewardCaption.get()) {
        caption->gameObject()->SetActive(_reward->type != GachaRewardType::MONEY);
        caption->SetText(_reward->type == GachaRewardType::CAR_SKIN ? "NEW CAR!" : "NEW OUTFIT!");
    }

    switch (_reward->type) {
        case GachaRewardType::CAR_SKIN: {
            popupkit::SetActive(number, false);
            carSkinIndex = GetRandomCarSkinAvaiable();
            modelpreview::Options options;
            options.scale = kCarPrizeScale;
            options.activateHolderFirst = true;
            modelpreview::Replace(iconChild(2), modelpreview::Kind::Car, carSkinIndex + 1, options);
            break;
        }
        case GachaRewardType::CHARACTER_SKIN: {
            characterSkinIndex = GetAvaiableCharacterSkinIndex();
            popupkit::SetActive(number, false);
            modelpreview::Options options;
            options.scale = kOutfitPrizeScale;
            options.hideBat = false;
            options.activateHolderFirst = true;
            modelpreview::Replace(iconChild(1), modelpreview::Kind::Outfit, characterSkinIndex + 1, options);
            break;
        }
        case GachaRewardType::MONEY: {
            if (eng::GameObject* coin = iconChild(0)) {
                coin->SetActive(true);
                if (auto* image = coin->GetComponent<eng::Image>()) {
                    image->sprite = _reward->image;
                    image->SetNativeSize();
                    // Without a picture of its own the coin pile drawn under it stands in.
                    image->SetEnabled(_reward->image.get() != nullptr);
                }
                popupkit::SetActive(coin->FindChild("Pile"), _reward->image.get() == nullptr);
            }
            const int drawn = eng::Random::Range(_reward->amountMin, _reward->amountMax + 1);
            // Integer division rounds down to tens: 57 becomes 50. This sits outside the picture
            // and text checks, so the claim has an amount even when either is absent.
            addMoney = drawn / 10 * 10;
            if (eng::Text* text = receiverRewardNumber.get()) {
                popupkit::SetActive(number, true);
                text->SetText("+ " + std::to_string(addMoney));
                eng::Tweens::Kill(number);
                number->transform().SetLocalScale({1, 1, 1});
                eng::DOScale(number, kAmountToScale, kAmountSeconds);
            }
            break;
        }
    }
}

// Pays the prize on the card and clears it. The cleared _reward makes a second press do nothing.
void PopupLuckySpin::OnClickedBtnClaim() {
    if (!_reward) return;
    switch (_reward->type) {
        case GachaRewardType::CAR_SKIN:
            eng::Log::Info("GET A CAR!");
            // Ids are index + 1. The new item is also selected, and it is marked owned before the
            // redraw, so the slot moves on to the next one not owned.
            GameBase::SetOwnedCarSkin(carSkinIndex + 1, true);
            GameBase::SetSelectingCarSkin(carSkinIndex + 1);
            break;
        case GachaRewardType::CHARACTER_SKIN:
            GameBase::SetOwnedSkin(characterSkinIndex + 1, true);
            GameBase::SetSelectingSkin(characterSkinIndex + 1);
            eng::Log::Info("GET A SKIN!");
            break;
        case GachaRewardType::MONEY:
            popupkit::PayCoins(addMoney, "PopupLuckySpin");
            break;
    }
    // Redraws the wheel too: a skin slot whose catalogue has just run out shows its stand-by prize.
    UpdateContent();
    popupkit::SetActive(receiverRewardPanel.get(), false);
    _reward.reset();
}

void PopupLuckySpin::OnClickedBtnExit() {
    eng::Ref<PopupLuckySpin> self(this);
    auto hide = [self] {
        if (PopupLuckySpin* popup = self.get()) popup->Hide();
    };
    if (Fading* fader = Fading::Instance.get()) {
        fader->FadingIn(hide, nullptr);
        return;
    }
    // Without the fader nothing would prepare the new game that brings the home screen back.
    eng::Log::Error("PopupLuckySpin: no Fading in the scene; the popup closes without a fade");
    hide();
    if (GameManager::Instance) GameManager::Instance->PrepareGame();
}

// Ignored while the wheel turns or the claim card is up: leaving then would lose the prize, since
// the next opening resets _reward.
void PopupLuckySpin::OnBackKey() {
    if (IsSpinning() || (receiverRewardPanel && receiverRewardPanel->activeSelf())) return;
    OnClickedBtnExit();
}

void PopupLuckySpin::FitContent() {
    auto* area = GetComponent<eng::RectTransform>();
    if (!area) return;
    auto fit = [area](eng::GameObject* g, float top, float bottom) {
        const std::optional<float> scale = popupkit::FitPanel(g, area, top, bottom, 0);
        if (!scale) return 1.0f;
        g->transform().SetLocalScale({*scale, *scale, 1});
        return *scale;
    };
    fit(panel.get(), panelTopReserve, panelBottomReserve);
    *_claimCardScale = fit(claimCard.get(), panelTopReserve, panelBottomReserve);
}

// Works from the scale FitContent stored at the opening, not from the card's current one, which an
// earlier pop may have left part way. FitContent must therefore have run before a spin ends.
void PopupLuckySpin::PopInClaimCard() {
    eng::GameObject* card = claimCard.get();
    if (!card) return;
    const float fit = *_claimCardScale;
    eng::Tweens::Kill(card);
    card->transform().SetLocalScale({kCardPopFromScale * fit, kCardPopFromScale * fit, 1});
    eng::DOScale(card, fit, kCardPopSeconds)->SetEase(eng::Ease::OutBack);
}

nlohmann::json PopupLuckySpin::DumpState() const {
    nlohmann::json slots = nlohmann::json::array();
    for (const GachaReward& slot : currentGachaRewardList)
        slots.push_back(RewardJson(slot));
    // Stays null until the first spin. Afterwards it keeps the last draw even once the prize is
    // claimed, unlike pendingReward, which goes back to null.
    nlohmann::json draw;
    if (const std::optional<Draw>& d = *_lastDraw)
        draw = {{"video", d->isSpinWithAds},    {"index", d->index}, {"randomRate", d->randomRate},
                {"sumRate", d->sumRate},        {"turns", d->turns}, {"offset", d->offset},
                {"endRotation", d->endRotation}};
    return {{"shown", IsShown()},
            {"slots", slots},
            {"freeSpinsLeft", GameBase::GachaSpinFreeTime()},
            {"videoSpinsLeft", GameBase::GachaSpinVideoTime()},
            {"lastDayGetFreeSpin", GameBase::LastDayGetFreeSpin()},
            {"enableVideoBtn", enableVideoBtn},
            {"spinning", IsSpinning()},
            {"angle", WheelAngle()},
            {"lastDraw", draw},
            {"pendingReward", _reward ? RewardJson(*_reward) : nlohmann::json()},
            {"addMoney", addMoney},
            {"characterSkinIndex", characterSkinIndex},
            {"carSkinIndex", carSkinIndex},
            {"claimPanelShown", receiverRewardPanel && receiverRewardPanel->activeSelf()}};
}
