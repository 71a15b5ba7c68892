// The build popup of the city screen: offers one step of one building, bought with coins or by
// a rewarded video, or shows the completed panel for a building whose every step is built. A
// plain panel switched on and off by CityUIManager (not a PopupBase screen).
//
// Prices: 0 reads "FREE" and costs nothing; a negative price (a step that is always shown)
// also reads "FREE" and costs nothing: it never adds coins to the balance.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"

class CityUIManager;

class PopupCityBuild : public eng::Component {
    ENG_COMPONENT(PopupCityBuild)

    static constexpr float kVideoBuildDelay = 0.1f;
    static constexpr float kLabelMargin = 40;  // side room of a label without a coin
    static constexpr const char* kVideoBtnHandler = "PopupCityBuild::UpdateVideoBtn";
    static constexpr const char* kRewardHandler = "PopupCityBuild::OnRewardCallBack";

    eng::Ref<eng::Image> buildingIcon;
    eng::Ref<eng::Image> buildingIcon2;
    eng::Ref<eng::Text> normalPrice1Txt;
    eng::Ref<eng::Text> normalPrice2Txt;
    eng::Ref<eng::Text> adPriceTxt;
    eng::Ref<CityUIManager> cityUIManager;
    eng::Ref<CustomButton> videoBtn;
    int price = 0;
    int zone = 0;
    int build = 0;
    int level = 0;
    eng::Ref<eng::GameObject> backButton;
    eng::Ref<eng::GameObject> completePanel;
    eng::Ref<eng::GameObject> imgFlare;
    eng::Ref<eng::GameObject> buyPanel;
    eng::Ref<eng::GameObject> adsBtnGroup;
    eng::Ref<eng::GameObject> body;
    // The coin button (bound to OnClickedBtnBuyNormal).
    eng::Ref<CustomButton> normalBtn;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    void SetupBuilPopup(int zoneIdx, int buildIdx, int levelIdx);
    void UpdateText();
    void OnClickedBtnBuyNormal();
    void OnClickedBtnBuyAds();
    void OnRewardCallBack();
    void UpdateVideoBtn();
    void BuildSelectedBuilding();
    void OnClickBtnExit();

private:
    // Where the content put a label and the coin button, so a free step can centre them and a
    // paid one put them back.
    struct Placement {
        bool saved = false;
        eng::Vec2 pos{};
        eng::Vec2 size{};
    };
    Placement price1Place, price2Place, normalBtnPlace;

    CityUIManager* City() const;
    void ShowCoin(eng::Text* label, Placement& place, bool coin);
    void CentreLoneButton(bool alone);
};
