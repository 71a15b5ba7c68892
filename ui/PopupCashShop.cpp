/*
 * Offers a rewarded video and turns its reward into coins. While the popup is up, a listener on
 * AdManager keeps the button in step with whether a video is loaded. A tap registers a second
 * listener and starts the video; the reward then runs a short sequence that pays, logs and drops
 * that listener. Each listener is known by its owner and a string key, so adding and removing must
 * use the same pair.
 */
#include "ui/PopupCashShop.h"

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "ui/PopupKit.h"

namespace {
constexpr const char* kUpdateVideoBtn = "PopupCashShop::UpdateVideoBtn";
constexpr const char* kRewardCallback = "PopupCashShop::OnRewardCallback";
}  // namespace

void PopupCashShop::Reflect(eng::FieldVisitor& v) {
    v("btnFreeMoney", btnFreeMoney);
    v("btnExit", btnExit);
    v("body", body);
}

void PopupCashShop::OnCreate() {
    PopupBase::OnCreate();
    if (CustomButton* b = btnFreeMoney.get()) b->onClick.AddListener([this] { OnClickedBtnFreeMoney(); });
    if (CustomButton* b = btnExit.get()) b->onClick.AddListener([this] { OnClickedBtnExit(); });
}

void PopupCashShop::OnShowing() {
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Add(this, kUpdateVideoBtn,
                                 popupkit::Guarded(this, &PopupCashShop::UpdateVideoBtn));
}

void PopupCashShop::OnShown() {
    popupkit::PopIn(body.get());
}

void PopupCashShop::OnHidden() {
    if (AdManager* ads = AdManager::Instance.get()) ads->updateVideoBtns.Remove(this, kUpdateVideoBtn);
}

void PopupCashShop::UpdateVideoBtn() {
    if (CustomButton* button = btnFreeMoney.get()) {
        AdManager* ads = AdManager::Instance.get();
        // Without an ad service the condition is false, so the button shows the same state as when
        // no video is loaded.
        button->UpdateContent(ads && ads->AdRewardIsLoaded, true);
    }
}

void PopupCashShop::OnClickedBtnFreeMoney() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupCashShop: no ad service in the scene, no video to show");
        return;
    }
    // Registered before the video starts, so the listener is already in place whenever the reward
    // arrives.
    ads->adsRewardCallback.Add(this, kRewardCallback,
                               popupkit::Guarded(this, &PopupCashShop::OnRewardCallback));
    ads->ShowVideo();
}

void PopupCashShop::OnRewardCallback() {
    eng::Ref<PopupCashShop> self(this);
    eng::Tween::Sequence()
        ->AppendInterval(kRewardDelay)
        .AppendCallback([self] {
            popupkit::PlayFx(SoundType::PURCHASE_COMPLETED);
            popupkit::PayCoins(kCoinsPerVideo, "PopupCashShop");
            AnalyticsManager::LogEventVideoRewardFromIAPShop();
            // The service is looked up again because the delay has passed since the reward.
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(self.get(), kRewardCallback);
        })
        .SetLink(*this);
}

void PopupCashShop::OnClickedBtnExit() {
    Hide();
    popupkit::ShowHome();
}
