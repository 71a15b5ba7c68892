// The gift-code screen, opened from the home screen: the player types a code published by the
// game's social group. A code matching one of GiftCodeConfig's codes (letter case ignored,
// every other character exact, no trimming) that this device has not redeemed shows its gift —
// coins, the gift outfit (the catalogue's first GiftCode outfit) or the gift car (car id 3) —
// and OK grants it and records the code as used. A wrong or an already used code shows a
// message instead; OK then returns to the entry panel granting nothing.
//
//   entry panel --claim--> gift view | message view --OK--> entry panel (grant after a gift)
//
// Back covers the screen with the fader, which hides the popup and prepares a new game (that
// shows the home screen); leaving before OK grants nothing and the next opening starts clean.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GiftCodeConfig.h"
#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

ENG_ENUM(GiftCodeStatus, NotFound, Used, Avaiable)

class PopupGiftCode : public PopupBase {
    ENG_COMPONENT(PopupGiftCode)

    // What the field holds when the screen opens (claimed untouched, it matches no code).
    static constexpr const char* kPrefilledText = "Enter gift code";
    static constexpr const char* kUsedMessage = "You already claimed this code!";
    static constexpr const char* kNotFoundMessage = "The code is not correct, please try another one!";
    // Every gift car code gives this car.
    static constexpr int kGiftCarId = 3;
    // The gift picture is shown this many units wide, with the picture's proportions.
    static constexpr float kGiftIconWidth = 300;
    static constexpr const char* kDumpSection = "giftCode";

    // Entry panel: the input field, the claim, group and back buttons.
    eng::Ref<eng::GameObject> basePanel;
    // Result panel: the two views below and the OK button.
    eng::Ref<eng::GameObject> popupGift;
    // Gift view, with children "giftIcon" (an Image) and "amountTxt" (a Text).
    eng::Ref<eng::GameObject> hasGiftPanel;
    // Message view, with a child "message" (a Text).
    eng::Ref<eng::GameObject> incorrectCodePanel;
    std::string groupUrl = "https://www.facebook.com/groups/pinheist.game";
    eng::AssetRef<GiftCodeConfig> giftCodeConfig;
    eng::AssetRef<ShopConfig> shopConfig;
    eng::Ref<eng::InputField> inputField;
    // The matched gift waiting for OK; none otherwise.
    std::optional<GiftCode> giftCode;
    GiftCodeStatus giftCodeStatus = GiftCodeStatus::NotFound;
    // Buttons, wired on creation.
    eng::Ref<CustomButton> btnClaim;
    eng::Ref<CustomButton> btnOK;
    eng::Ref<CustomButton> btnFacebookGroup;
    eng::Ref<CustomButton> btnBack;
    // Drawn in place of the gift picture for a coin gift that has none; optional.
    eng::Ref<eng::GameObject> coinGlyph;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

    void OnShown() override;
    // The back key: on the result panel it does what the panel's only button, OK, does; on the
    // entry panel what Back does.
    void OnBackKey() override;

    void OnClickBtnClaim();
    void ReceivedGift(const GiftCode& gift);
    void CodeInvalid(GiftCodeStatus status);
    void OnClickedBtnOK();
    void OnClickBtnFacebookGroup();
    void OnClickBtnBack();

    // 0-based list index of the gift outfit (the first GiftCode outfit; 0 when there is none).
    int GetSkinIndex() const;
    // 0-based list index of the gift car.
    int GetCarIndex() const { return kGiftCarId - 1; }

    // The first configured code equal to `typed` once both are upper-cased (ASCII letters only:
    // other bytes, UTF-8 included, must match exactly); none when nothing matches.
    static const GiftCode* Match(const GiftCodeConfig* config, const std::string& typed);

    // The message shown last ("" before any), for the dump and tests.
    const std::string& lastMessage() const { return *_lastMessage; }
    nlohmann::json DumpState() const;

private:
    void ShowResultPanel(bool gift);
    void ShowGiftPicture(const GiftCode& gift);
    eng::Runtime<std::string> _lastMessage;
    // Back was pressed: the screen is on its way out and takes no second Back.
    eng::Runtime<bool> _leaving;
};
