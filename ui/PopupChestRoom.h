// The chest room: nine closed chests and three keys. It opens instead of the win popup when a
// level is won while 3 or more keys are held, and from the home screen's chest button. Every
// visit grants three keys and takes every key held (GameBase::CollectedKey goes to 0); each key
// opens one chest of the player's choice. When the keys run out a rewarded video gives three
// more, as long as closed chests remain; Continue hides the room and shows the win popup.
//
// The prizes come out in a sequence fixed when the room opens: the n-th chest opened reveals
// `orderChests[n]`, whichever chest is tapped. The sequence is the configured chests ordered by
// random keys (stable among equal keys), with the first Special chest then swapped to position
// 6, 7 or 8, so the special prize needs two videos. The special prize, shown in advance in the
// best-reward panel, is an outfit (not a gift-code one) or a car skin not owned yet, drawn
// uniformly among all of them, or `moneyOutOfSkin` coins once everything is owned.
//
// Authored layout:
//   buttons[i]       a CustomButton; child 0 the closed look, child 1 the opened look, whose
//                    children are 0 background, 1 coin group (child 1 the amount text),
//                    2 outfit picture, 3 car picture (images)
//   keyPanel         one child per key slot, each a graphic (bright while a key is left)
//   belowPanel       bottom bar shown when no key is left; child 0 the get-key video button
//   bestRewardImage  child 0 coin picture, child 1 outfit picture, child 2 car picture
//
// Without a live AdManager (tests, a scene without the ad services) the video button does nothing
// but say so in the log.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ChestRoomConfig.h"
#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/Rng.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

ENG_ENUM(SpecialChestType, Money, Skin, Car)

class PopupChestRoom : public PopupBase {
    ENG_COMPONENT(PopupChestRoom)

    using SpecialChestType = ::SpecialChestType;

    // What the special chest holds during one visit. `value`: coins for Money, the 0-based
    // catalogue list index for Skin and Car (the id granted is value + 1).
    struct SpecialChest {
        SpecialChestType type = SpecialChestType::Money;
        int value = 0;

        SpecialChest() = default;
        SpecialChest(SpecialChestType type, int value) : type(type), value(value) {}
        void Reflect(eng::FieldVisitor& v);
        bool operator==(const SpecialChest&) const = default;
    };

    static constexpr int kKeysPerVisit = 3;
    // 0-based positions the special chest is moved to: 6 up to (not including) 9.
    static constexpr int kSpecialFirstPosition = 6;
    static constexpr int kSpecialEndPosition = 9;
    static constexpr float kRewardDelay = 0.1f;
    static constexpr float kPanelPopFrom = 0.9f;
    static constexpr float kPanelPopSeconds = 0.25f;
    static constexpr float kAmountPopSeconds = 0.5f;
    static constexpr const char* kDumpSection = "chestRoom";

    eng::AssetRef<ChestRoomConfig> chestRoomConfig;
    std::vector<eng::Ref<eng::GameObject>> buttons;
    eng::Ref<eng::GameObject> chestPanel;
    eng::Ref<eng::GameObject> keyPanel;
    eng::Ref<eng::GameObject> belowPanel;
    eng::Ref<eng::GameObject> bestRewardImage;
    eng::Ref<CustomButton> btnGetKeyAd;
    eng::Ref<eng::GameObject> modelOnTopTfs;
    eng::Ref<eng::GameObject> carModelOnTopTfs;
    int nOpened = 0;
    std::vector<Chest> orderChests;
    int tempKey = 0;
    SpecialChest specialChest;

    // The catalogue the special prize is drawn from (the skin shop's).
    eng::AssetRef<ShopConfig> shopConfig;
    // The bottom bar's Continue button.
    eng::Ref<eng::GameObject> btnContinue;
    // Shown while keys are left, in the bottom bar's place ("tap a chest"); optional.
    eng::Ref<eng::GameObject> hintText;
    // Stamped over the best-reward panel once the special chest is open; optional.
    eng::Ref<eng::GameObject> bestRewardWon;
    // The card that holds the room; it is scaled down to fit short screens. Optional.
    eng::Ref<eng::GameObject> panel;
    // Reference pixels of the popup's area kept clear of the card: above it (the coin bar and the
    // ribbon sticking out of the card), below it and on each side.
    float panelTopReserve = 200;
    float panelBottomReserve = 30;
    float panelSideReserve = 30;

    void Reflect(eng::FieldVisitor& v) override;

    // Hides the popup (PopupBase), binds Continue and the video button, and registers the
    // "chestRoom" dump section.
    void OnCreate() override;
    void OnDestroy() override;
    void OnShowing() override;
    void OnHiding() override;

    void UpdateVideoBtn();
    void GetSpecialChest();
    void ResetContent();
    void OpenChestAtIndex(int index, CustomButton* customButton);
    void UpdateBelowPanel();
    void UpdateBestRewardPanel();
    void UpdateContentKeyPanel();
    void UpdateModelOnTop(int skinIndex);
    void UpdateCarModelOnTop(int skinIndex);
    void OnClickedBtnGetKeyByAd();
    void OnRewardCallback();
    // After a win: hides the room and shows the win popup. Opened from the home screen: back home.
    void OnClickedBtnContinue();
    // The back key leaves as Continue does once no key is left to spend (a reflex press never
    // throws keys away).
    void OnBackKey() override;

    // The prize sequence of a visit: `chests` ordered by one random key each from `rng`, then
    // OrderByKeys.
    static std::vector<Chest> ShuffledOrder(const std::vector<Chest>& chests, eng::Rng& rng,
                                            int specialPosition);
    // `chests` ordered by `keys` (one per chest; ascending, configuration order kept among equal
    // keys), then the first Special chest swapped with position `specialPosition` (clamped to the
    // last one).
    static std::vector<Chest> OrderByKeys(const std::vector<Chest>& chests, const std::vector<int>& keys,
                                          int specialPosition);
    // The special-prize candidates of the catalogue, in order: outfits not owned (gift-code ones
    // left out), then car skins not owned.
    static std::vector<SpecialChest> SpecialCandidates(const ShopConfig& shop);

    // The dump section: keys, sequence, special prize and each button's state.
    nlohmann::json DumpState() const;

private:
    void FitPanel();
    void ShowOpenedLook(eng::GameObject* button, const Chest& prize);
    // The prize each button revealed in this visit (index into orderChests), -1 while closed.
    eng::Runtime<std::vector<int>> _openedPrize;
};
