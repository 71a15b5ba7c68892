/*
 * Picks one unowned item when the popup is about to show, displays its model once shown, and
 * leaves for the next level by Continue or by a granted video. OnShowing settles the kind and id
 * of the offer; OnShown, the model builders and Grant only read them. The video path runs from the
 * click through the ad manager's reward callback and a short delay to Grant. Both ways out share
 * the _leaving guard, which OnShowing resets, so a showing starts at most one level.
 */
#include "ui/PopupGetFreeSkin.h"

#include <vector>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/platform/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "services/AdManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupKit.h"

namespace {
constexpr const char* kUpdateVideoBtn = "PopupGetFreeSkin::UpdateVideoBtn";
constexpr const char* kRewardCallback = "PopupGetFreeSkin::EndGameWinRewardCallback";
}  // namespace

void PopupGetFreeSkin::Reflect(eng::FieldVisitor& v) {
    v("videoBtnToUpdateState", videoBtnToUpdateState);
    v("modelOnTopTfs", modelOnTopTfs);
    v("modelCarOnTopTfs", modelCarOnTopTfs);
    v("titleText", titleText);
    v("_currentSelectingSkin", _currentSelectingSkin);
    v("_isGettingSkin", _isGettingSkin);
    v("shopConfig", shopConfig);
    v("btnContinue", btnContinue);
}

void PopupGetFreeSkin::OnCreate() {
    PopupBase::OnCreate();
    if (CustomButton* b = videoBtnToUpdateState.get()) b->onClick.AddListener([this] { OnClickBtnVideo(); });
    if (CustomButton* b = btnContinue.get()) b->onClick.AddListener([this] { OnClickBtnContinue(); });
    // The section captures a Ref instead of a bare this, so a dump taken when the popup no longer
    // exists yields an empty value rather than reading a dead object.
    eng::Ref<PopupGetFreeSkin> self(this);
    eng::StateDump::AddSection(kDumpSection, [self]() -> nlohmann::json {
        const PopupGetFreeSkin* popup = self.get();
        return popup ? popup->DumpState() : nlohmann::json();
    });
}

void PopupGetFreeSkin::OnDestroy() {
    eng::StateDump::RemoveSection(kDumpSection);
}

nlohmann::json PopupGetFreeSkin::DumpState() const {
    // The offer stays null while the id is -1; with outfit 3 on offer it becomes kind "outfit", id
    // 3.
    nlohmann::json offer = nullptr;
    if (_currentSelectingSkin != -1)
        offer = {{"kind", _isGettingSkin ? "outfit" : "car"}, {"id", _currentSelectingSkin}};
    const eng::Text* title = titleText.get();
    return {{"shown", IsShown()}, {"offer", offer}, {"title", title ? title->text : std::string()}};
}

void PopupGetFreeSkin::OnShowing() {
    *_leaving = false;
    // Registered for each showing and removed in OnHiding with the same owner and key, so both
    // places must change together.
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Add(this, kUpdateVideoBtn,
                                 popupkit::Guarded(this, &PopupGetFreeSkin::UpdateVideoBtn));

    // Clears the previous showing's offer. If no candidate is found below, this -1 is what tells
    // OnShown to move straight on.
    _currentSelectingSkin = -1;
    // The stored level is already the next one: 13 means level 12 was just won, which offers a
    // car, and 7 means level 6, which offers an outfit.
    const int won = GameBase::CurrentLevel() - 1;
    const ShopConfig* shop = shopConfig.get();
    if (!shop && GameManager::Instance) shop = GameManager::Instance->shopConfig.get();
    if (!shop) eng::Log::Error("PopupGetFreeSkin: no catalogue; nothing can be offered");

    std::vector<int> candidates;
    // Ids past the cap are ignored, so later catalogue entries come into the draw only as earlier
    // ones become owned.
    auto collect = [&candidates](int id) {
        if (static_cast<int>(candidates.size()) < kMaxCandidates) candidates.push_back(id);
    };
    // The car test has to come first, because every multiple of 12 is also a multiple of 6 and the
    // outfit branch would otherwise take it. A count that is a multiple of neither collects
    // nothing.
    if (won % kCarEveryWins == 0) {
        if (eng::Text* t = titleText.get()) t->SetText("UNLOCK NEW CAR");
        popupkit::SetActive(modelOnTopTfs, false);
        popupkit::SetActive(modelCarOnTopTfs, true);
        _isGettingSkin = false;
        if (shop)
            for (size_t i = 0; i < shop->carSkinList.size(); ++i) {
                // Catalogue index 0 is id 1, so no real id can collide with the -1 that marks an
                // empty offer.
                const int id = static_cast<int>(i) + 1;
                if (!GameBase::IsThisCarSkinOwned(id)) collect(id);
            }
    } else if (won % kOutfitEveryWins == 0) {
        if (eng::Text* t = titleText.get()) t->SetText("UNLOCK NEW OUTFIT");
        popupkit::SetActive(modelOnTopTfs, true);
        popupkit::SetActive(modelCarOnTopTfs, false);
        _isGettingSkin = true;
        if (shop)
            for (size_t i = 0; i < shop->characterSkinList.size(); ++i) {
                const int id = static_cast<int>(i) + 1;
                // Gift-code outfits are skipped before collecting, so they do not use up one of
                // the candidate places.
                if (shop->characterSkinList[i].type != ChracterSkinType::GiftCode &&
                    !GameBase::IsThisSkinOwned(id))
                    collect(id);
            }
    }
    // The draw uses the list size as an exclusive upper bound: three candidates give indices 0 to
    // 2. An empty list must skip it, as there would be nothing to index.
    if (!candidates.empty())
        _currentSelectingSkin =
            candidates[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(candidates.size())))];
}

void PopupGetFreeSkin::OnShown() {
    // An empty offer leaves through the Continue handler, so the guard, the hiding and the fade
    // are the same as for a tap.
    if (_currentSelectingSkin == -1) {
        OnClickBtnContinue();
        return;
    }
    if (_isGettingSkin)
        UpdateModelOnTopForSkin();
    else
        UpdateModelOnTopForCar();
}

namespace {
// Expects a model already built at the smaller starting scale and tweens it to full size; OutBack
// overshoots slightly before settling. The link ties the tween to the model, so it does not
// outlive it. A null model, from a failed build, is ignored.
void GrowIn(eng::GameObject* model) {
    if (!model) return;
    eng::DOScale(model, 1.0f, PopupGetFreeSkin::kModelGrowSeconds)
        ->SetEase(eng::Ease::OutBack)
        .SetLink(*model);
}
}  // namespace

void PopupGetFreeSkin::UpdateModelOnTopForSkin() {
    eng::Log::Info("Getting skin " + std::to_string(_currentSelectingSkin));
    modelpreview::Options options;
    options.scale = kModelFromScale;
    options.hideBat = true;
    options.keepShadow = true;
    // A missing outfit template is logged by the preview and leaves the holder empty.
    GrowIn(modelpreview::Replace(modelOnTopTfs.get(), modelpreview::Kind::Outfit, _currentSelectingSkin,
                                 options));
}

void PopupGetFreeSkin::UpdateModelOnTopForCar() {
    eng::Log::Info("Getting skin car " + std::to_string(_currentSelectingSkin));
    modelpreview::Options options;
    options.scale = kModelFromScale;
    options.keepShadow = true;
    GrowIn(modelpreview::Replace(modelCarOnTopTfs.get(), modelpreview::Kind::Car, _currentSelectingSkin,
                                 options));
}

void PopupGetFreeSkin::GoToNextLevel() {
    popupkit::FadeIn(nullptr, [] { popupkit::StartGame(); });
}

// The guard is set before hiding and fading, so neither another tap nor a reward arriving during
// the fade can start a second level.
void PopupGetFreeSkin::OnClickBtnContinue() {
    if (*_leaving) return;  // a second tap during the fade
    *_leaving = true;
    Hide();
    GoToNextLevel();
}

void PopupGetFreeSkin::OnClickBtnVideo() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupGetFreeSkin: no ad service in the scene, no video to show");
        return;
    }
    // The handler is added before the video is requested, so it is in place whenever the reward
    // arrives. It stays registered until Grant removes it.
    ads->adsRewardCallback.Add(this, kRewardCallback,
                               popupkit::Guarded(this, &PopupGetFreeSkin::EndGameWinRewardCallback));
    ads->ShowVideo();
}

// Does not grant at once but queues Grant behind a short interval. The sequence is linked to the
// popup and also checks the Ref, so nothing is granted if the popup is destroyed during the wait.
void PopupGetFreeSkin::EndGameWinRewardCallback() {
    eng::Ref<PopupGetFreeSkin> self(this);
    eng::Tween::Sequence()
        ->AppendInterval(kGrantDelay)
        .AppendCallback([self] {
            if (PopupGetFreeSkin* popup = self.get()) popup->Grant();
        })
        .SetLink(*this);
}

void PopupGetFreeSkin::Grant() {
    // Removal comes before the checks below, so a leftover handler is dropped even when its grant
    // is refused.
    if (AdManager* ads = AdManager::Instance.get()) ads->adsRewardCallback.Remove(this, kRewardCallback);
    // A handler left by a video closed early runs with the next video some other screen grants:
    // the offer is over by then (the game has moved on to the next level), and granting it would
    // also start a level from under that screen. Only the offer on screen is granted.
    if (!IsShown() || *_leaving || _currentSelectingSkin == -1) return;
    *_leaving = true;
    // Ownership and selection are written before the fade is requested, so the level it leads to
    // starts with the new item in use.
    if (_isGettingSkin) {
        GameBase::SetOwnedSkin(_currentSelectingSkin, true);
        GameBase::SetSelectingSkin(_currentSelectingSkin);
    } else {
        GameBase::SetOwnedCarSkin(_currentSelectingSkin, true);
        GameBase::SetSelectingCarSkin(_currentSelectingSkin);
    }
    GoToNextLevel();
    Hide();
}

// The button counts as available only when an ad manager exists and reports a loaded reward video;
// without a manager the state passed is false.
void PopupGetFreeSkin::UpdateVideoBtn() {
    if (CustomButton* button = videoBtnToUpdateState.get()) {
        AdManager* ads = AdManager::Instance.get();
        button->UpdateContent(ads && ads->AdRewardIsLoaded, true);
    }
}

void PopupGetFreeSkin::OnHiding() {
    if (AdManager* ads = AdManager::Instance.get()) ads->updateVideoBtns.Remove(this, kUpdateVideoBtn);
}
