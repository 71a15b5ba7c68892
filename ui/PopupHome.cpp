#include "ui/PopupHome.h"

#include <stdexcept>
#include <string>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBuilders.h"
#include "services/AdManager.h"
#include "ui/UiManager.h"

namespace {

constexpr float kNotiScale = 0.8f;
constexpr float kNotiPulseSeconds = 1.0f;

void ShowBadge(eng::GameObject* badge, bool show) {
    if (!badge) return;
    badge->SetActive(show);
    if (show) PopupHome::SetAnimNoti(badge);
}

void SetButtonShown(const eng::Ref<CustomButton>& button, bool shown) {
    if (CustomButton* b = button.get()) b->gameObject()->SetActive(shown);
}

}  // namespace

void PopupHome::Reflect(eng::FieldVisitor& v) {
    v("btnDebug", btnDebug);
    v("btnCity", btnCity);
    v("levelText", levelText);
    v("notiSpin", notiSpin);
    v("notiDaily", notiDaily);
    v("notiSkin", notiSkin);
    v("notiCity", notiCity);
    v("shopConfig", shopConfig);
    v("cityConfig", cityConfig);
    v("btnPlay", btnPlay);
    v("btnSetting", btnSetting);
    v("btnLuckySpin", btnLuckySpin);
    v("btnDailyReward", btnDailyReward);
    v("btnSkinShop", btnSkinShop);
    v("btnChestRoom", btnChestRoom);
    v("btnGiftCode", btnGiftCode);
    v("btnCashShop", btnCashShop);
    v("btnRate", btnRate);
    v("btnFacebook", btnFacebook);
}

void PopupHome::OnCreate() {
    PopupBase::OnCreate();
    auto wire = [this](const eng::Ref<CustomButton>& button, void (PopupHome::*handler)()) {
        if (CustomButton* b = button.get()) b->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    wire(btnPlay, &PopupHome::OnClickBtnPlay);
    wire(btnSetting, &PopupHome::OnClickBtnSetting);
    wire(btnLuckySpin, &PopupHome::OnClickBtnLuckySpin);
    wire(btnDailyReward, &PopupHome::OnClickBtnDailyReward);
    wire(btnSkinShop, &PopupHome::OnClickBtnSkinShop);
    wire(btnChestRoom, &PopupHome::OnClickBtnChestRoom);
    wire(btnGiftCode, &PopupHome::OnClickBtnGiftCode);
    wire(btnCashShop, &PopupHome::OnClickBtnCashShop);
    wire(btnRate, &PopupHome::OnClickBtnRate);
    wire(btnFacebook, &PopupHome::OnClickBtnFacebook);
    wire(btnCity, &PopupHome::OnClickBtnCity);
    if (eng::GameObject* debug = btnDebug.get())
        if (auto* b = debug->GetComponent<eng::Button>())
            b->onClick.AddListener([this] { OnClickBtnDebug(); });
}

void PopupHome::OnShowing() {
    *_playPressed = false;
    eng::Log::Info("HOME OnShowing");
    try {
        eng::GameObject* system = eng::GameObject::Find("SYSTEM");
        GameManager* gm = system ? system->GetComponent<GameManager>() : nullptr;
        if (!gm) throw std::runtime_error("no GameManager on an object named SYSTEM");
        UiManager* ui = UiManager::Instance.get();
        if (eng::GameObject* debug = btnDebug.get())
            debug->SetActive(gm->enableDebugMode && ui && ui->popupDebug);

        CustomButton* city = btnCity.get();
        if (!city) throw std::runtime_error("no city button");
        if (!cityConfig || cityConfig->listZone.empty())
            throw std::runtime_error("no city zones in cityConfig");
        eng::GameObject* cityObject = city->gameObject();
        eng::GameObject* unlockedLook = cityObject->child(0);
        eng::GameObject* lockedLook = cityObject->child(1);
        if (!unlockedLook || !lockedLook) throw std::runtime_error("the city button needs two looks");
        const int minLevel = cityConfig->listZone[0].minLevelToUnlock;
        // Until the city ships (no "City" scene among the content), its button stays locked
        // and says so, like the end screen that offers Continue instead of the city.
        const bool cityShips = CitySceneExists();
        if (cityShips && GameBase::CurrentLevel() > minLevel) {
            city->SetEnable();
            unlockedLook->SetActive(true);
            lockedLook->SetActive(false);
        } else {
            city->SetDisable();
            unlockedLook->SetActive(false);
            lockedLook->SetActive(true);
            eng::GameObject* labelObject = lockedLook->child(0);
            eng::Text* label = labelObject ? labelObject->GetComponent<eng::Text>() : nullptr;
            if (!label) throw std::runtime_error("the locked city look has no label");
            label->SetText(cityShips ? "LEVEL " + std::to_string(minLevel) : std::string(kCityComingLabel));
        }

        eng::Log::Info("Home CurrentLevel" + std::to_string(GameBase::CurrentLevel()));
        if (!levelText) throw std::runtime_error("no level label");
        levelText->SetText("Level " + std::to_string(GameBase::CurrentLevel()));
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("Home something wrong") + e.what());
    }
    UpdateSideButtons();
    UpdateNotiIcon();
}

void PopupHome::UpdateSideButtons() {
    UiManager* ui = UiManager::Instance.get();
    SetButtonShown(btnSetting, ui && ui->popupSetting);
    SetButtonShown(btnLuckySpin, ui && ui->popupLuckySpin);
    SetButtonShown(btnDailyReward, ui && ui->popupDailyReward);
    SetButtonShown(btnSkinShop, ui && ui->popupSkinShop);
    SetButtonShown(btnChestRoom, ui && ui->popupChestRoom);
    SetButtonShown(btnGiftCode, ui && ui->popupGiftCode);
    SetButtonShown(btnCashShop, ui && ui->popupCashShop);
    SetButtonShown(btnRate, ui && ui->popupRate);
    SetButtonShown(btnFacebook, ui && ui->popupFacebook);
}

void PopupHome::UpdateNotiIcon() {
    const int today = GameBase::TodayDayOfMonth();
    const bool spinLeft = GameBase::GachaSpinFreeTime() > 0 || GameBase::GachaSpinVideoTime() > 0 ||
                          GameBase::LastDayGetFreeSpin() != today;
    ShowBadge(notiSpin.get(), spinLeft);
    ShowBadge(notiDaily.get(), GameBase::DailyRewardLastDayClaim() != today);
    ShowBadge(notiSkin.get(), HasNotiSkin());
    // Nothing to build in a city that is not in this build.
    ShowBadge(notiCity.get(), CitySceneExists() && HasNotiCity());
}

void PopupHome::SetAnimNoti(eng::GameObject* badge) {
    if (!badge) return;
    eng::Tweens::Kill(badge);
    badge->transform().SetLocalScale({1, 1, 1});
    eng::DOScale(badge, kNotiScale, kNotiPulseSeconds)->SetLoops(-1, eng::LoopType::Yoyo);
}

bool PopupHome::HasNotiSkin() const {
    if (!shopConfig) return false;
    const int coins = GameBase::TotalCoins();
    const auto& outfits = shopConfig->characterSkinList;
    for (size_t i = 0; i < outfits.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        const CharacterSkin& skin = outfits[i];
        if (skin.type == ChracterSkinType::Normal && !GameBase::IsThisSkinOwned(id) && coins >= skin.price)
            return true;
        if (skin.type == ChracterSkinType::WatchAds && !GameBase::IsThisSkinOwned(id)) return true;
    }
    const auto& cars = shopConfig->carSkinList;
    for (size_t i = 0; i < cars.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        const CarSkin& car = cars[i];
        if (car.type == CarSkinType::Normal && !GameBase::IsThisCarSkinOwned(id) && coins >= car.price)
            return true;
        if (car.type == CarSkinType::WatchAds && !GameBase::IsThisCarSkinOwned(id)) return true;
    }
    return false;
}

bool PopupHome::HasNotiCity() const {
    if (!cityConfig) return false;
    const int level = GameBase::CurrentLevel();
    const int coins = GameBase::TotalCoins();
    const auto& zones = cityConfig->listZone;
    for (size_t z = 0; z < zones.size(); ++z) {
        if (zones[z].minLevelToUnlock > level) continue;
        const auto& buildings = zones[z].listBuilding;
        for (size_t b = 0; b < buildings.size(); ++b) {
            const auto& prices = buildings[b].listPrice;
            for (size_t l = 0; l < prices.size(); ++l) {
                if (GameBase::IsThisBuildLevelUnlocked(static_cast<int>(z), static_cast<int>(b),
                                                       static_cast<int>(l)))
                    continue;
                if (prices[l] >= 0 && coins >= prices[l]) return true;
            }
        }
    }
    return false;
}

void PopupHome::OpenSideScreen(PopupBase* popup) {
    if (!popup) return;
    Hide();
    popup->Show();
}

void PopupHome::OnClickBtnPlay() {
    // Once per showing: a second tap before the screen has gone must not start the game again.
    if (*_playPressed) return;
    *_playPressed = true;
    if (GameManager::Instance)
        GameManager::Instance->StartGame();
    else
        eng::Log::Error("PopupHome: no GameManager to start the game");
    if (AdManager* ads = AdManager::Instance.get()) {
        ads->allowShowBanner = false;
        ads->ShowBanner();
    }
}

void PopupHome::OnClickBtnSetting() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupSetting.get());
}
void PopupHome::OnClickBtnLuckySpin() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupLuckySpin.get());
}
void PopupHome::OnClickBtnDailyReward() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupDailyReward.get());
}
void PopupHome::OnClickBtnSkinShop() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupSkinShop.get());
}
void PopupHome::OnClickBtnChestRoom() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupChestRoom.get());
}
void PopupHome::OnClickBtnGiftCode() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupGiftCode.get());
}
void PopupHome::OnClickBtnCashShop() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupCashShop.get());
}
void PopupHome::OnClickBtnRate() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupRate.get());
}
void PopupHome::OnClickBtnFacebook() {
    if (UiManager* ui = UiManager::Instance.get()) OpenSideScreen(ui->popupFacebook.get());
}

void PopupHome::OnClickBtnDebug() {
    if (UiManager* ui = UiManager::Instance.get())
        if (PopupBase* debug = ui->popupDebug.get()) debug->Show();
}

bool PopupHome::CitySceneExists() const {
    return eng::SceneFileExists(cityScene);
}

void PopupHome::OnClickBtnCity() {
    // The city ships as a scene of its own; a build without it keeps the player on this screen.
    if (!CitySceneExists()) {
        eng::Log::Info("PopupHome: no City scene in this build");
        return;
    }
    eng::SceneManager::LoadScene(cityScene);
}
