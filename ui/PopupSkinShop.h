// The skin shop: look at, buy and wear outfits and car skins.
//
// Two tabs (outfits, cars), each a grid of tiles, one per catalogue entry in catalogue order
// (id = list position + 1), above which the model tapped last turns on a stage. Normal entries
// are bought with coins, WatchAds entries unlocked by one rewarded video; Daily and GiftCode
// outfits only carry a label here. Tapping an owned tile wears it; tapping a locked one only
// previews it. Back leaves through the screen fader, whose new game is built with what is worn.
//
// Tile children, by position: 0 normal frame, 1 selected frame (the entry worn), 2 avatar holder
// (the first image on or below it shows the entry's avatar), 3 action button (its first text
// shows the price; a video tile's child 0 holds the button text "CLAIM" and child 1 the icon),
// 4 the "DAILY" label (cars: a label that stays hidden), 5 the "GIFTCODE" label (outfits only).
//
// The grid is a paged view of three pages: the outfit tab holds pages 0 and 1, the car tab page
// 2; the page dots (MyPagination) follow the page shown.
//
// The art is vector: where the catalogue of looks names sprites (tab images, the video button's
// image) the shop also recolours the buttons' rounded panels, so the states read without sprites.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/VectorIcon.h"
#include "ui/CustomButton.h"
#include "ui/MyPagination.h"
#include "ui/PopupBase.h"

class PopupSkinShop : public PopupBase {
    ENG_COMPONENT(PopupSkinShop)

    // Scale of the copied models in the preview (the views draw one reference pixel per unit).
    static constexpr float kOutfitPreviewScale = 300;
    static constexpr float kCarPreviewScale = 200;
    // Game seconds between a granted video and the unlock.
    static constexpr float kVideoGrantDelay = 0.15f;
    // Grid pages: the outfit tab's first page and the car tab's page.
    static constexpr int kFirstOutfitPage = 0;
    static constexpr int kCarPage = 2;
    static constexpr const char* kDumpSection = "skinShop";

    eng::AssetRef<ShopConfig> shopConfig;
    eng::Ref<eng::GameObject> modelOnTopTfs;
    eng::Ref<eng::GameObject> carModelOnTopTfs;
    eng::Ref<eng::GameObject> lightOnCarPanel;
    std::vector<eng::Ref<eng::GameObject>> suitElements;
    std::vector<eng::Ref<eng::GameObject>> carElements;
    int _currentSelectingSkin = 1;
    int _currentSelectingCarSkin = 1;
    // The glyph put on a video tile's action button.
    eng::IconGlyph adsIcon = eng::IconGlyph::Video;
    eng::Ref<eng::GameObject> btnTabCharacter;
    eng::Ref<eng::GameObject> btnTabCar;
    eng::AssetRef<eng::Sprite> imgTabInactive;
    eng::AssetRef<eng::Sprite> imgTabActive;
    eng::AssetRef<eng::Sprite> imgAdButton;
    eng::Ref<eng::GameObject> tabClother;
    eng::Ref<eng::GameObject> tabCar;
    eng::Ref<eng::GameObject> bgTabClother;
    eng::Ref<eng::GameObject> bgTabCar;

    // Bindings and vector looks of our own.
    eng::Ref<eng::GameObject> btnBack;
    eng::Ref<MyPagination> pagination;
    eng::Color tabActiveColor = eng::Color::RGB(0xFF9F1C);
    eng::Color tabActiveRimColor = eng::Color::RGB(0xD17A00);
    eng::Color tabInactiveColor = eng::Color::RGB(0x8FA3C8);
    eng::Color tabInactiveRimColor = eng::Color::RGB(0x6C7FA6);
    eng::Color adButtonColor = eng::Color::RGB(0x7B5CFF);
    eng::Color adButtonRimColor = eng::Color::RGB(0x5538D6);
    // The preview stands on a floor `previewFloor` reference pixels above the stage's bottom and
    // needs this much stage height (model, head room and the hint) at full size; a shorter stage
    // (a 3:4 phone) shrinks the models to fit.
    float previewFloor = 88;
    float outfitPreviewHeight = 620;
    float carPreviewHeight = 520;
    // A taller stage (a 9:21 phone) grows the models with it from this stage height on, up to
    // `previewMaxScale` and never wider than the stage.
    float previewGrowFrom = 1000;
    float previewMaxScale = 1.45f;

    void Reflect(eng::FieldVisitor& v) override;

    // Hides the popup (PopupBase), binds the tab and back buttons and the grid's page changes,
    // and adds the "skinShop" dump section.
    void OnCreate() override;
    void OnDestroy() override;
    // The back key (sent by UiManager while the shop is the top popup) leaves like Back.
    void OnBackKey() override { OnClickBtnBack(); }

    void OnShowing() override;
    void OnHiding() override;

    void OnTabSelected(int tabIdx);
    void UpdateSuitTabContent();
    void UpdateCarTabContent();
    void UpdateModelOnTop(int skinIndex);
    void UpdateCarModelOnTop(int skinIndex);
    void OnClickBtnVideoRewardCallbackForSuits();
    void OnClickBtnVideoRewardCallbackForCars();
    void OnClickBtnBack();
    void OnPanelChanged() {}

    // Tile actions (bound to the tiles by the refreshes).
    void OnClickSuitTile(int id);
    void OnClickCarTile(int id);
    void OnClickBuySuit(int id);
    void OnClickBuyCar(int id);
    void OnClickVideoSuit(int id);
    void OnClickVideoCar(int id);

    // 0 outfits, 1 cars.
    int tabShown() const { return *_tab; }
    // The grid page shown: 0 or 1 on the outfit tab, 2 on the car tab.
    int pageShown() const;
    // The "skinShop" dump section.
    nlohmann::json DumpState() const;

private:
    enum class TileKind { Suit, Car };
    // One tile's refresh; `owned` and `worn` for its entry, `video` for a WatchAds entry.
    void RefreshTile(TileKind kind, eng::GameObject* tile, int id, int price,
                     const eng::AssetRef<eng::Sprite>& avatar);
    void GrantSuit(int id);
    void GrantCar(int id);
    void ShowPageDots();
    // Scales each model view to the stage's height (see previewFloor).
    void FitPreviews();
    void SetTabButton(const eng::Ref<eng::GameObject>& button, bool active);

    eng::Runtime<int> _tab{0};
    // Set by Back until the next showing, so a second tap (or the back key) during the fade
    // does not ask the fader twice.
    eng::Runtime<bool> _leaving{false};
    // The entries whose video was asked for: a reward grants these, not whatever tile was tapped
    // since (a video closed early leaves its handler behind for the next granted video, and the
    // player may have gone on to preview a coin-priced entry meanwhile).
    eng::Runtime<int> _videoSuit{0};
    eng::Runtime<int> _videoCar{0};
    // The views' authored heights above the stage bottom, taken on the first fit.
    eng::Runtime<bool> _viewsMeasured;
    eng::Runtime<float> _outfitViewY;
    eng::Runtime<float> _carViewY;
};
