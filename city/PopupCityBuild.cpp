/*
 * Shows one building step and carries out its purchase, with coins or through a rewarded video.
 * SetupBuilPopup stores the zone, building and step, and both ways of buying end in
 * BuildSelectedBuilding, which reads those fields, so they must not change while a video is
 * running. After a build the popup closes itself, lets the city redraw from the stored state and
 * selects the building again.
 */
#include "city/PopupCityBuild.h"

#include <string>

#include "city/CityMainUI.h"
#include "city/CityUIManager.h"
#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"

// The saved label and button placements are left out, since they are taken from the layout on
// first use.
void PopupCityBuild::Reflect(eng::FieldVisitor& v) {
    v("buildingIcon", buildingIcon);
    v("buildingIcon2", buildingIcon2);
    v("normalPrice1Txt", normalPrice1Txt);
    v("normalPrice2Txt", normalPrice2Txt);
    v("adPriceTxt", adPriceTxt);
    v("cityUIManager", cityUIManager);
    v("videoBtn", videoBtn);
    v("price", price);
    v("zone", zone);
    v("build", build);
    v("level", level);
    v("backButton", backButton);
    v("completePanel", completePanel);
    v("imgFlare", imgFlare);
    v("buyPanel", buyPanel);
    v("adsBtnGroup", adsBtnGroup);
    v("body", body);
    v("normalBtn", normalBtn);
}

// The reference set on the component comes first, then the live screen. The result can be null, so
// callers test it.
CityUIManager* PopupCityBuild::City() const {
    if (CityUIManager* c = cityUIManager.get()) return c;
    return CityUIManager::Instance.get();
}

void PopupCityBuild::OnCreate() {
    eng::Ref<PopupCityBuild> self(this);
    if (CustomButton* b = normalBtn.get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickedBtnBuyNormal();
        });
    if (CustomButton* b = videoBtn.get())
        b->onClick.AddListener([self] {
            if (self) self->OnClickedBtnBuyAds();
        });
    if (eng::GameObject* back = backButton.get())
        if (CustomButton* b = back->GetComponent<CustomButton>())
            b->onClick.AddListener([self] {
                if (self) self->OnClickBtnExit();
            });
}

void PopupCityBuild::OnEnable() {
    eng::Log::Info("PopupCityBuild enabled");
    if (AdManager* ads = AdManager::Instance.get()) {
        eng::Log::Info("if (AdManager.Instance)");
        eng::Ref<PopupCityBuild> self(this);
        // Added on enable and removed on disable under the same owner and name, so a hidden popup
        // is not called.
        ads->updateVideoBtns.Add(this, kVideoBtnHandler, [self] {
            if (self) self->UpdateVideoBtn();
        });
    }
    if (eng::GameObject* b = body.get()) {
        // Set anew on each enable, so the growth from 0.9 to full size plays at every opening.
        b->transform().SetLocalScale({0.9f, 0.9f, 0.9f});
        eng::DOScale(b, 1.0f, 0.25f)->SetEase(eng::Ease::OutBack);
    }
}

void PopupCityBuild::OnDisable() {
    eng::Log::Info("PopupCityBuild disabled");
    if (AdManager* ads = AdManager::Instance.get()) ads->updateVideoBtns.Remove(this, kVideoBtnHandler);
}

void PopupCityBuild::OnUpdate() {
    // Polled every frame besides the event, so the button follows the ad state even when no event
    // arrives.
    UpdateVideoBtn();
}

void PopupCityBuild::UpdateVideoBtn() {
    CustomButton* b = videoBtn.get();
    if (!b) return;
    const AdManager* ads = AdManager::Instance.get();
    b->UpdateContent(ads && ads->AdRewardIsLoaded, true);
}

void PopupCityBuild::SetupBuilPopup(int zoneIdx, int buildIdx, int levelIdx) {
    zone = zoneIdx;
    build = buildIdx;
    level = levelIdx;
    CityUIManager* city = City();
    const Building* data = city ? city->BuildingData(zoneIdx, buildIdx) : nullptr;
    if (data && levelIdx >= 0 && levelIdx < static_cast<int>(data->listIcon.size()) &&
        data->listIcon[levelIdx]) {
        if (eng::Image* i = buildingIcon.get()) i->sprite = data->listIcon[levelIdx];
        if (eng::Image* i = buildingIcon2.get()) i->sprite = data->listIcon[levelIdx];
    }
    // LevelToOffer hands over a built step once nothing is left to build, and the popup then shows
    // its completed look.
    if (GameBase::IsThisBuildLevelUnlocked(zoneIdx, buildIdx, levelIdx)) {
        if (eng::GameObject* p = completePanel.get()) p->SetActive(true);
        if (eng::GameObject* p = buyPanel.get()) p->SetActive(false);
        if (eng::GameObject* flare = imgFlare.get()) {
            // A turn left from an earlier opening is stopped first. The new one makes 360 degrees
            // in 10 s and repeats without end; FastBeyond360 is needed because a full turn ends at
            // the angle it started from.
            eng::Tweens::Kill(flare);
            const eng::Vec3 angles = flare->transform().localEulerAngles();
            eng::DOLocalRotate(flare, {angles.x, angles.y, angles.z + 360}, 10,
                               eng::RotateMode::FastBeyond360)
                ->SetLoops(-1)
                .SetEase(eng::Ease::Linear);
        }
    } else {
        const bool known = data && levelIdx >= 0 && levelIdx < static_cast<int>(data->listPrice.size());
        price = known ? data->listPrice[levelIdx] : 0;
        UpdateText();
        if (eng::GameObject* p = completePanel.get()) p->SetActive(false);
        if (eng::GameObject* p = buyPanel.get()) p->SetActive(true);
        // A free step needs no video, so that button goes and the coin button takes the middle.
        if (eng::GameObject* g = adsBtnGroup.get()) g->SetActive(price != 0);
        CentreLoneButton(price == 0);
    }
    // Comes after the price branch, because UpdateText would overwrite the "BUILD" label. Hiding
    // the back button keeps the player in the tutorial until the step is built.
    if (city && city->isTriggerTutorial) {
        if (eng::GameObject* back = backButton.get()) back->SetActive(false);
        if (eng::GameObject* p = buyPanel.get())
            if (eng::GameObject* pointer = p->FindChild("arrow")) pointer->SetActive(true);
        if (eng::GameObject* a = city->arrow.get()) a->SetActive(false);
        if (eng::GameObject* d = city->darkPanel.get()) d->SetActive(false);
        if (eng::Text* t = normalPrice2Txt.get()) {
            t->text = "BUILD";
            ShowCoin(t, price2Place, false);
        }
    }
}

void PopupCityBuild::UpdateText() {
    // Prices of 0 and below both read "FREE", in line with OnClickedBtnBuyNormal, which charges
    // nothing for them.
    const std::string label = price <= 0 ? "FREE" : std::to_string(price);
    if (eng::Text* t = normalPrice1Txt.get()) {
        t->text = label;
        ShowCoin(t, price1Place, price > 0);
    }
    if (eng::Text* t = normalPrice2Txt.get()) {
        t->text = label;
        ShowCoin(t, price2Place, price > 0);
    }
    if (eng::Text* t = adPriceTxt.get()) t->text = "GET";
}

// A free step shows no coin: the label then takes the middle of its pill or button.
void PopupCityBuild::ShowCoin(eng::Text* label, Placement& place, bool coin) {
    if (!label) return;
    eng::GameObject* owner = label->gameObject();
    if (eng::GameObject* parent = owner->parent())
        if (eng::GameObject* icon = parent->FindChild("icoMoney")) icon->SetActive(coin);
    auto* rect = owner->GetComponent<eng::RectTransform>();
    if (!rect) return;
    // Saved once, before the first change. Saving on each call would store the centred placement
    // as the original, and the label could not return to its place beside the coin.
    if (!place.saved) place = {true, rect->anchoredPosition, rect->sizeDelta};
    rect->anchoredPosition = coin ? place.pos : eng::Vec2{0, place.pos.y};
    rect->sizeDelta = coin ? place.size : eng::Vec2{-kLabelMargin, place.size.y};
}

// Without the video button the coin button stands alone in the middle of the card.
void PopupCityBuild::CentreLoneButton(bool alone) {
    CustomButton* b = normalBtn.get();
    auto* rect = b ? b->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) return;
    // Saved once for the same reason as the labels; only x changes, so the button keeps its height
    // on the card.
    if (!normalBtnPlace.saved) normalBtnPlace = {true, rect->anchoredPosition, rect->sizeDelta};
    rect->anchoredPosition = alone ? eng::Vec2{0, normalBtnPlace.pos.y} : normalBtnPlace.pos;
}

void PopupCityBuild::OnClickedBtnBuyNormal() {
    // A negative price marks an always-shown step; taking it must not pay the player.
    const int cost = price > 0 ? price : 0;
    // Too few coins leave everything as it is and the popup open: 250 coins do not buy a step for
    // 300, while exactly 300 do and leave 0.
    if (GameBase::TotalCoins() < cost) return;
    GameBase::SetTotalCoins(GameBase::TotalCoins() - cost);
    BuildSelectedBuilding();
}

void PopupCityBuild::OnClickedBtnBuyAds() {
    AdManager* ads = AdManager::Instance.get();
    if (!ads) return;
    eng::Ref<PopupCityBuild> self(this);
    // The facade outlives the city: a handler left by a popup that is gone does nothing.
    ads->adsRewardCallback.Add(this, kRewardHandler, [self] {
        if (self) self->OnRewardCallBack();
    });
    // Started after the handler is added, so a reward reported at once is not missed.
    ads->ShowVideo();
}

// Builds after kVideoBuildDelay, not inside the callback. The popup is tested again when the wait
// ends, and the handler is removed under the name it was added with.
void PopupCityBuild::OnRewardCallBack() {
    eng::Ref<PopupCityBuild> self(this);
    eng::Tween::Sequence()
        ->AppendInterval(kVideoBuildDelay)
        .AppendCallback([self] {
            PopupCityBuild* popup = self.get();
            if (!popup) return;
            popup->BuildSelectedBuilding();
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(popup, kRewardHandler);
        })
        .SetLink(*this);
}

// The unlock is stored first, because UpdateContent redraws from the store. Focus follows, since
// the redraw drops the selection; the effect needs the model shown, and the tutorial's end must
// hide what the redraw brought back.
void PopupCityBuild::BuildSelectedBuilding() {
    GameBase::SetUnlockThisBuildLevel(zone, build, level);
    AnalyticsManager::LogEventCityBuildSuccess(zone, build, level);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayFxSound(SoundType::BUILD_SUCCESS);
    CityUIManager* city = City();
    gameObject()->SetActive(false);
    if (city && city->cityMainUI) city->cityMainUI->gameObject()->SetActive(true);
    if (!city) return;
    city->UpdateContent();
    city->FocusOnBuilding(zone, build, false);
    city->SpawFXAfterBuild(zone, build, level);
    if (city->isTriggerTutorial) city->AfterBuildDoneTutorial();
    // The first build outside the tutorial is logged once: the stored 1 marks it as sent, and
    // tutorial builds do not use it up.
    if (!city->isTriggerTutorial && GameBase::CityFirstBuildNotByTut() != 1) {
        AnalyticsManager::LogEventOnFirstBuildNotByTutInCity();
        GameBase::SetCityFirstBuildNotByTut(1);
    }
}

// The city keeps its selection, so the build button opens the same building again.
void PopupCityBuild::OnClickBtnExit() {
    gameObject()->SetActive(false);
    CityUIManager* city = City();
    if (city && city->cityMainUI) city->cityMainUI->gameObject()->SetActive(true);
}
