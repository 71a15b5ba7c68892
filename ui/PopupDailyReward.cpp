/*
 * Runs the daily claim screen from two stored values: the day of the month of the last claim and
 * the index of the last claimed step. UpdateContent compares that day with today, sets _canClaim,
 * looks up the Daily outfit and redraws the tiles. Both claim buttons end in ClaimReward, the free
 * one directly, the video one through the ad service's callback and a delay. ClaimReward pays,
 * stores the day and index, closes the claim and redraws; a coin step also sends coins flying.
 * That animation finds its tile through the stored index, so the index is written first.
 */
#include "ui/PopupDailyReward.h"

#include <algorithm>

#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupHome.h"
#include "ui/PopupKit.h"
#include "ui/UiManager.h"

namespace {

constexpr const char* kRewardHandler = "PopupDailyReward::OnRewardCallback";
constexpr const char* kVideoBtnHandler = "PopupDailyReward::UpdateVideoBtn";
// The coin symbol beside the balance label.
constexpr const char* kCoinSymbol = "IconMoney";
// Where the outfit's model stands when the catalogue has no avatar sprite for it.
constexpr const char* kAvatarHolder = "Avatar";
// The highlighted tile breathes.
constexpr float kPulseScale = 1.06f;
constexpr float kPulseSeconds = 0.6f;
constexpr float kPopInFromScale = 0.85f;
constexpr float kPopInSeconds = 0.3f;

// Looks only at direct children and skips one already marked for destruction, so a part on its way
// out is not picked. A null tile gives null, so callers need not test the tile first.
eng::GameObject* Part(eng::GameObject* tile, const char* name) {
    if (!tile) return nullptr;
    for (const auto& c : tile->children())
        if (c && !c->IsPendingDestroy() && c->name() == name) return c.get();
    return nullptr;
}

void SetNumber(eng::GameObject* numTxt, int amount) {
    if (!numTxt) return;
    if (auto* label = numTxt->GetComponentInChildren<eng::Text>(true)) label->SetText(std::to_string(amount));
}

const char* KindName(DailyRewardType type) {
    return type == DailyRewardType::CHARACTER_SKIN ? "CHARACTER_SKIN" : "MONEY";
}

// The screen point of an element's pivot.
eng::Vec2 ScreenPivot(eng::GameObject* g) {
    return eng::RectTransform::FrameOf(g).toScreen.Apply({0, 0});
}

// The anchored position that puts `mover`'s pivot on the screen point `screen`.
eng::Vec2 AnchoredPositionAt(eng::GameObject* mover, eng::RectTransform& rect, eng::Vec2 screen) {
    // The move is measured on the screen, then turned into the parent's units, in which
    // anchoredPosition is counted. With the pivot at (100, 50), the target at (300, 250) and a
    // parent drawn at scale 2, the delta (200, 200) becomes (100, 100) and is added to the current
    // position.
    const eng::Vec2 delta = screen - ScreenPivot(mover);
    const eng::UiFrame parent =
        mover->parent() ? eng::RectTransform::FrameOf(mover->parent()) : eng::RectTransform::RootFrame(mover);
    return rect.anchoredPosition + parent.toScreen.Inverse().ApplyVector(delta);
}

}  // namespace

void PopupDailyReward::Reflect(eng::FieldVisitor& v) {
    v("dailyRewardConfig", dailyRewardConfig);
    v("dayItems", dayItems);
    v("_canClaim", _canClaim);
    v("shopConfig", shopConfig);
    v("_btnClaimFree", _btnClaimFree);
    v("_btnClaimByVideo", _btnClaimByVideo);
    v("fxMoneyFlyPref", fxMoneyFlyPref);
    v("_isSkinAvaiable", _isSkinAvaiable);
    v("dailyIdx", dailyIdx);
    v("btnExit", btnExit);
    v("comeBackLabel", comeBackLabel);
    v("panel", panel);
    v("panelTopReserve", panelTopReserve);
    v("panelBottomReserve", panelBottomReserve);
    v("panelSideReserve", panelSideReserve);
    v("avatarModelScale", avatarModelScale);
}

void PopupDailyReward::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(_btnClaimFree.get(), [this] { OnClickedBtnClaimFree(); });
    popupkit::BindButton(_btnClaimByVideo.get(), [this] { OnClickedBtnClaimByVideo(); });
    popupkit::BindButton(btnExit.get(), [this] { OnClickedBtnExit(); });
    eng::Ref<PopupDailyReward> self(this);
    // The section holds a Ref rather than a plain pointer: once the popup is gone the Ref gives
    // null and the section reads as JSON null. The return type is spelled out because the two
    // returns differ in type.
    eng::StateDump::AddSection(kDumpSection, [self]() -> nlohmann::json {
        if (PopupDailyReward* popup = self.get()) return popup->DumpState();
        return nullptr;
    });
}

void PopupDailyReward::OnDestroy() {
    eng::StateDump::RemoveSection(kDumpSection);
}

// A missing config counts as an empty track, so callers can compare indices with this value
// without testing the config.
int PopupDailyReward::StepCount() const {
    const DailyRewardConfig* config = dailyRewardConfig.get();
    return config ? static_cast<int>(config->listDailyRewards.size()) : 0;
}

void PopupDailyReward::OnShowing() {
    UpdateContent();
    AnalyticsManager::LogEventOnOpenDailyReward();
    if (AdManager* ads = AdManager::Instance.get()) {
        eng::Log::Info("if (AdManager.Instance)");
        ads->updateVideoBtns.Add(this, kVideoBtnHandler,
                                 popupkit::Guarded(this, &PopupDailyReward::UpdateVideoBtn));
    }
}

void PopupDailyReward::OnShown() {
    FitAndPopIn();
}

void PopupDailyReward::OnHidden() {
    if (AdManager* ads = AdManager::Instance.get()) ads->updateVideoBtns.Remove(this, kVideoBtnHandler);
    // Hiding stops the coin animation (it belongs to this object); coins still in the air go
    // with it instead of waiting, invisible, for the next showing.
    eng::StopRoutine(*_flyRoutine);
    for (const auto& coin : *_flyingCoins)
        if (eng::GameObject* g = coin.get()) eng::Destroy(g);
    _flyingCoins->clear();
}

void PopupDailyReward::UpdateVideoBtn() {
    if (CustomButton* button = _btnClaimByVideo.get()) {
        AdManager* ads = AdManager::Instance.get();
        button->UpdateContent(ads && ads->AdRewardIsLoaded, true);
    }
}

// Also refreshes dailyIdx, which ShowAvatar and ClaimReward use afterwards. That index is a list
// position, while outfit ids start at 1: a Daily outfit at position 4 has id 5, hence the + 1 in
// the ownership calls. True means the outfit exists and is not owned yet.
bool PopupDailyReward::IsSkinAvaiable() {
    dailyIdx = -1;
    if (const ShopConfig* shop = shopConfig.get()) {
        const auto& outfits = shop->characterSkinList;
        for (size_t i = 0; i < outfits.size(); ++i)
            if (outfits[i].type == ChracterSkinType::Daily) {
                dailyIdx = static_cast<int>(i);
                break;
            }
    }
    if (dailyIdx < 0) {
        // Without a Daily outfit there is nothing to win: the outfit step pays its coins.
        eng::Log::Error("PopupDailyReward: the catalogue has no Daily outfit; the outfit step pays coins");
        return false;
    }
    return !GameBase::IsThisSkinOwned(dailyIdx + 1);
}

// Runs on showing and again after a claim. After a claim the stored day equals today, so the first
// branch closes the day and leaves the index alone; the ticks therefore stay on view, even those
// of a finished track.
void PopupDailyReward::UpdateContent() {
    const int today = GameBase::TodayDayOfMonth();
    const int steps = StepCount();
    if (GameBase::DailyRewardLastDayClaim() == today) {
        _canClaim = false;
    } else {
        _canClaim = true;
        const int index = GameBase::DailyRewardCurrentClaimedDayIndex();
        // A damaged store (an index outside the track) restarts the track instead of reading a
        // step that does not exist.
        const bool damaged = index < -1 || index >= steps - 1;
        if (damaged && index != kLastStepIndex)
            eng::Log::Error("PopupDailyReward: stored step index " + std::to_string(index) +
                            " is outside the track of " + std::to_string(steps) + " steps; it restarts");
        if (index == kLastStepIndex || damaged) GameBase::SetDailyRewardCurrentClaimedDayIndex(-1);
        AnalyticsManager::LogEventOnDailyRewardDay();
    }
    if (!dailyRewardConfig) eng::Log::Error("PopupDailyReward: no dailyRewardConfig; no step can be claimed");
    if (steps == 0) _canClaim = false;
    popupkit::SetActive(_btnClaimFree, _canClaim);
    popupkit::SetActive(_btnClaimByVideo, _canClaim);
    popupkit::SetActive(comeBackLabel.get(), !_canClaim);

    // Must come before the tile loop, which chooses the outfit or coin look by this flag and needs
    // dailyIdx in ShowAvatar.
    _isSkinAvaiable = IsSkinAvaiable();

    // Read after the possible restart above: a restarted track gives -1, so no tile is ticked and
    // tile 0 comes next. With c = 2, tiles 0 to 2 are ticked and tile 3 comes next.
    const int c = GameBase::DailyRewardCurrentClaimedDayIndex();
    const int tiles = static_cast<int>(dayItems.size());
    if (tiles != steps)
        eng::Log::Error("PopupDailyReward: " + std::to_string(tiles) + " day tiles for " +
                        std::to_string(steps) + " steps");
    const DailyRewardConfig* config = dailyRewardConfig.get();
    // The shorter list bounds the loop, so a mismatch never reads past either one. A missing
    // config makes steps 0, so config is not null inside the loop.
    for (int i = 0; i < std::min(tiles, steps); ++i) {
        eng::GameObject* tile = dayItems[i].get();
        if (!tile) continue;
        const DailyReward& step = config->listDailyRewards[i];
        eng::GameObject* chosing = Part(tile, "ChosingBg");
        eng::GameObject* icon = Part(tile, "Icon");
        eng::GameObject* check = Part(tile, "CheckIcon");
        eng::GameObject* num = Part(tile, "NumTxt");
        eng::GameObject* icoMoney = Part(tile, "IcoMoney");
        popupkit::SetActive(chosing, false);
        // The pulse is killed before the scale is reset, or it could write its own scale again. It
        // may have stopped anywhere between 1 and 1.06, so the reset is needed as well.
        eng::Tweens::Kill(tile);
        tile->transform().SetLocalScale({1, 1, 1});
        SetNumber(num, step.amount);
        const bool claimed = i <= c;
        if (step.type == DailyRewardType::MONEY) {
            if (!icon) {
                eng::Log::Error("PopupDailyReward: the coin tile '" + tile->name() + "' has no Icon");
            } else if (auto* image = icon->GetComponent<eng::Image>(); image && config->moneyIcon) {
                image->sprite = config->moneyIcon;
            }
            popupkit::SetActive(icon, !claimed);
            popupkit::SetActive(check, claimed);
            popupkit::SetActive(num, !claimed);
        } else if (_isSkinAvaiable) {
            popupkit::SetActive(num, false);
            popupkit::SetActive(icoMoney, false);
            popupkit::SetActive(check, claimed);
            popupkit::SetActive(icon, !claimed);
            if (!claimed) ShowAvatar(icon);
        } else {
            // The outfit is owned already or the catalogue has none: the step pays coins, so the
            // coin picture and the amount take the avatar's place.
            popupkit::SetActive(icon, false);
            popupkit::SetActive(icoMoney, !claimed);
            popupkit::SetActive(check, claimed);
            popupkit::SetActive(num, !claimed);
        }
    }
    if (_canClaim && c + 1 < std::min(tiles, steps)) {
        eng::GameObject* tile = dayItems[c + 1].get();
        popupkit::SetActive(Part(tile, "ChosingBg"), true);
        if (tile)
            eng::DOScale(tile, kPulseScale, kPulseSeconds)
                ->SetEase(eng::Ease::InOutSine)
                .SetLoops(-1, eng::LoopType::Yoyo)
                .SetLink(*tile);
    }
}

// UpdateContent calls this only after IsSkinAvaiable has found an outfit. A dailyIdx of 0 or more
// then means the catalogue is set, so shop is used without a null test.
void PopupDailyReward::ShowAvatar(eng::GameObject* icon) {
    if (!icon || dailyIdx < 0) return;
    const ShopConfig* shop = shopConfig.get();
    const CharacterSkin& outfit = shop->characterSkinList[dailyIdx];
    auto* image = icon->GetComponent<eng::Image>();
    eng::GameObject* holder = Part(icon, kAvatarHolder);
    if (image) image->SetEnabled(outfit.avatar.get() != nullptr);
    if (outfit.avatar.get()) {
        if (image) image->sprite = outfit.avatar;
        popupkit::SetActive(holder, false);
        return;
    }
    // No avatar sprite: the outfit's own model stands in the tile.
    if (!holder) return;
    holder->SetActive(true);
    // The model is built once: later refreshes find it through the Ref and stop here.
    if (_avatarModel->get()) return;
    modelpreview::Options options;
    options.scale = avatarModelScale;
    options.hideBat = true;
    options.keepShadow = true;
    *_avatarModel = modelpreview::Replace(holder, modelpreview::Kind::Outfit, dailyIdx + 1, options);
}

void PopupDailyReward::OnClickedBtnClaimFree() {
    if (_canClaim) ClaimReward(false);
}

void PopupDailyReward::OnClickedBtnClaimByVideo() {
    if (!_canClaim) return;
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupDailyReward: no ad service in the scene, no video to show");
        return;
    }
    // Registered before the video starts, so a reward reported at once still finds its handler.
    ads->adsRewardCallback.Add(this, kRewardHandler,
                               popupkit::Guarded(this, &PopupDailyReward::OnRewardCallback));
    ads->ShowVideo();
}

// _canClaim is tested after the delay, not now, since a free claim may come in between. The
// handler is removed in both outcomes, so it does not stay for a later video. The sequence is
// linked to the popup because its callback uses this.
void PopupDailyReward::OnRewardCallback() {
    eng::Tween::Sequence()
        ->AppendInterval(kVideoClaimDelay)
        .AppendCallback([this] {
            // A second handler of the same video (the button tapped twice) or one left from a
            // video closed early must not pay a step that was claimed meanwhile: one claim a day.
            if (_canClaim)
                ClaimReward(true);
            else
                eng::Log::Info(
                    "PopupDailyReward: today's step is claimed already; the video pays nothing more");
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(this, kRewardHandler);
        })
        .SetLink(*this);
}

// Pays the step after the stored index, so -1 leads to step 0. The bounds are tested before
// anything is paid or stored, so a refused claim changes nothing. _canClaim is not tested here;
// callers must have done so.
void PopupDailyReward::ClaimReward(bool isX5Reward) {
    const int i = GameBase::DailyRewardCurrentClaimedDayIndex() + 1;
    if (i < 0 || i >= StepCount()) {
        eng::Log::Error("PopupDailyReward: no step " + std::to_string(i) + " to claim");
        return;
    }
    popupkit::PlayFx(SoundType::REWARD);
    const DailyReward r = dailyRewardConfig->listDailyRewards[i];
    // An amount of 100 pays 100 free and 500 by video. The multiplier touches coins only; an
    // outfit is granted once either way.
    const int multiplier = isX5Reward ? kVideoMultiplier : 1;
    if (r.type == DailyRewardType::CHARACTER_SKIN) {
        // The outfit is owned and worn at once. UpdateContent below then finds it owned and clears
        // _isSkinAvaiable, so the step pays coins in later rounds.
        if (_isSkinAvaiable && dailyIdx >= 0) {
            GameBase::SetOwnedSkin(dailyIdx + 1, true);
            GameBase::SetSelectingSkin(dailyIdx + 1);
            eng::Log::Info("GET CHARACTER_SKIN!!");
        } else {
            popupkit::PayCoins(r.amount * multiplier, "PopupDailyReward");
        }
        GameBase::SetDailyRewardLastDayClaim(GameBase::TodayDayOfMonth());
        GameBase::SetDailyRewardCurrentClaimedDayIndex(i);
        _canClaim = false;
        UpdateContent();
    } else {
        popupkit::PayCoins(r.amount * multiplier, "PopupDailyReward");
        GameBase::SetDailyRewardLastDayClaim(GameBase::TodayDayOfMonth());
        GameBase::SetDailyRewardCurrentClaimedDayIndex(i);
        _canClaim = false;
        // FlyOneCoin takes its start tile from the stored index, which must already name the step
        // just paid.
        DoFxMoneyFly(kFlyingCoins);
        UpdateContent();
    }
    if (isX5Reward) AnalyticsManager::LogEventOnClickX5DailyReward(i);
}

void PopupDailyReward::DoFxMoneyFly(int nLoop) {
    if (!gameObject()->activeInHierarchy()) return;  // hidden: nothing to watch the coins fly in
    // An earlier run is stopped first, so the handle that OnHidden stops belongs to the only one
    // running.
    eng::StopRoutine(*_flyRoutine);
    *_flyRoutine = eng::StartRoutine(this, CoroutineFxMoneyFly(nLoop));
}

eng::Routine PopupDailyReward::CoroutineFxMoneyFly(int nLoop) {
    // Three coins leave at about 0, 0.2 and 0.4 seconds and fly 0.5 seconds each, so the last
    // arrives at about 0.9.
    for (int k = 0; k < nLoop; ++k) {
        FlyOneCoin();
        co_await eng::WaitForSeconds(kCoinInterval);
    }
}

// The start tile and the coin symbol are looked up before a coin is made, so a missing one logs an
// error and leaves no stray object.
void PopupDailyReward::FlyOneCoin() {
    eng::GameObject* source = fxMoneyFlyPref.get();
    if (!source) {
        eng::Log::Error("PopupDailyReward: no fxMoneyFlyPref to fly coins with");
        return;
    }
    const int index = GameBase::DailyRewardCurrentClaimedDayIndex();
    eng::GameObject* tile =
        index >= 0 && index < static_cast<int>(dayItems.size()) ? dayItems[index].get() : nullptr;
    // Part does not ask whether the Icon is active, which matters because UpdateContent hides it
    // once the step is claimed.
    eng::GameObject* from = Part(tile, "Icon");
    if (!from) {
        eng::Log::Error("PopupDailyReward: the claimed tile has no Icon to fly coins from");
        return;
    }
    UiManager* ui = UiManager::Instance.get();
    TextCounter* balance = ui ? ui->totalMoneyText.get() : nullptr;
    eng::GameObject* bar = balance ? balance->gameObject()->parent() : nullptr;
    eng::GameObject* to = bar ? Part(bar, kCoinSymbol) : nullptr;
    if (!to) {
        eng::Log::Error("PopupDailyReward: no \"IconMoney\" beside the coin balance to fly coins to");
        return;
    }
    eng::GameObject* coin = eng::Instantiate(source, gameObject());
    auto* rect = coin ? coin->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) {
        eng::Log::Error("PopupDailyReward: the flying coin is not a UI element");
        if (coin) eng::Destroy(coin);
        return;
    }
    coin->SetActive(true);
    // The coin, the tile's icon and the balance symbol have different parents, so both ends of the
    // flight go through screen points.
    rect->anchoredPosition = AnchoredPositionAt(coin, *rect, ScreenPivot(from));
    const eng::Vec2 end = AnchoredPositionAt(coin, *rect, ScreenPivot(to));
    eng::TweenVec2(
        rect, [rect] { return rect->anchoredPosition; }, [rect](eng::Vec2 p) { rect->anchoredPosition = p; },
        end, kCoinFlight);
    eng::DOScale(coin, kCoinEndScale, kCoinFlight);
    eng::Ref<eng::GameObject> ref(coin);
    if (auto* image = coin->GetComponentInChildren<eng::Graphic>(true)) {
        // The fade lasts as long as the move, so its end is the moment to destroy the coin. The
        // Ref covers a coin that OnHidden destroyed earlier.
        eng::DOFade(*image, 0.0f, kCoinFlight)->OnComplete([ref] {
            if (eng::GameObject* g = ref.get()) eng::Destroy(g);
        });
    } else {
        eng::Destroy(coin, kCoinFlight);
    }
    auto& flying = *_flyingCoins;
    // Refs of coins already gone are dropped at each launch, so the list does not grow from claim
    // to claim.
    flying.erase(std::remove_if(flying.begin(), flying.end(), [](const auto& c) { return !c.get(); }),
                 flying.end());
    flying.push_back(ref);
}

int PopupDailyReward::CoinsFlying() const {
    int n = 0;
    for (const auto& coin : *_flyingCoins)
        if (eng::GameObject* g = coin.get(); g && !g->IsPendingDestroy()) ++n;
    return n;
}

void PopupDailyReward::OnClickedBtnExit() {
    Hide();
    if (UiManager* ui = UiManager::Instance.get())
        if (PopupHome* home = ui->popupHome.get()) home->Show();
}

int PopupDailyReward::StepToClaim() const {
    if (!_canClaim) return -1;
    // Uses the same bounds as ClaimReward, so the index given is the one a claim would pay: a
    // stored 2 gives 3.
    const int next = GameBase::DailyRewardCurrentClaimedDayIndex() + 1;
    return next >= 0 && next < StepCount() ? next : -1;
}

void PopupDailyReward::FitAndPopIn() {
    eng::GameObject* g = panel.get();
    const std::optional<float> fit = popupkit::FitPanel(
        g, GetComponent<eng::RectTransform>(), panelTopReserve, panelBottomReserve, panelSideReserve);
    if (!fit) return;
    *_panelScale = *fit;
    popupkit::PopInAt(g, *fit, kPopInFromScale, kPopInSeconds);
}

nlohmann::json PopupDailyReward::DumpState() const {
    nlohmann::json tiles = nlohmann::json::array();
    const int c = GameBase::DailyRewardCurrentClaimedDayIndex();
    if (const DailyRewardConfig* config = dailyRewardConfig.get())
        for (size_t i = 0; i < config->listDailyRewards.size(); ++i) {
            const DailyReward& step = config->listDailyRewards[i];
            // Once the outfit is owned this is false, and the dump reports coins for the step.
            const bool outfit = step.type == DailyRewardType::CHARACTER_SKIN && _isSkinAvaiable;
            tiles.push_back({{"day", i + 1},
                             {"kind", KindName(step.type)},
                             {"amount", step.amount},
                             {"pays", outfit ? "outfit" : "coins"},
                             {"claimed", static_cast<int>(i) <= c}});
        }
    const int next = StepToClaim();
    return {{"shown", IsShown()},
            {"_canClaim", _canClaim},
            {"DailyRewardCurrentClaimedDayIndex", c},
            {"DailyRewardLastDayClaim", GameBase::DailyRewardLastDayClaim()},
            {"stepToClaim", next >= 0 ? nlohmann::json(next) : nlohmann::json(nullptr)},
            {"tiles", tiles},
            {"_isSkinAvaiable", _isSkinAvaiable},
            {"dailyIdx", dailyIdx},
            {"coinsFlying", CoinsFlying()}};
}
