#include "ui/PopupGiftCode.h"

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsManager.h"
#include "ui/PopupKit.h"

namespace {

// ASCII letters only: a byte of a UTF-8 sequence is negative as a char, and std::toupper on it
// would be undefined; those bytes are compared as they are.
std::string UpperAscii(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

eng::GameObject* Child(const eng::Ref<eng::GameObject>& parent, const char* name) {
    eng::GameObject* p = parent.get();
    return p ? p->FindChild(name) : nullptr;
}

template <class C>
C* ChildComponent(const eng::Ref<eng::GameObject>& parent, const char* name) {
    eng::GameObject* g = Child(parent, name);
    return g ? g->GetComponent<C>() : nullptr;
}

}  // namespace

void PopupGiftCode::Reflect(eng::FieldVisitor& v) {
    v("basePanel", basePanel);
    v("popupGift", popupGift);
    v("hasGiftPanel", hasGiftPanel);
    v("incorrectCodePanel", incorrectCodePanel);
    v("groupUrl", groupUrl);
    v("giftCodeConfig", giftCodeConfig);
    v("shopConfig", shopConfig);
    v("inputField", inputField);
    v("giftCodeStatus", giftCodeStatus);
    v("btnClaim", btnClaim);
    v("btnOK", btnOK);
    v("btnFacebookGroup", btnFacebookGroup);
    v("btnBack", btnBack);
    v("coinGlyph", coinGlyph);
}

void PopupGiftCode::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(btnClaim.get(), [this] { OnClickBtnClaim(); });
    popupkit::BindButton(btnOK.get(), [this] { OnClickedBtnOK(); });
    popupkit::BindButton(btnFacebookGroup.get(), [this] { OnClickBtnFacebookGroup(); });
    popupkit::BindButton(btnBack.get(), [this] { OnClickBtnBack(); });
    eng::Ref<PopupGiftCode> self(this);
    eng::StateDump::AddSection(kDumpSection, [self]() -> nlohmann::json {
        const PopupGiftCode* popup = self.get();
        return popup ? popup->DumpState() : nlohmann::json();
    });
}

void PopupGiftCode::OnDestroy() {
    eng::StateDump::RemoveSection(kDumpSection);
}

nlohmann::json PopupGiftCode::DumpState() const {
    nlohmann::json gift = nullptr;
    if (giftCode)
        gift = {{"code", giftCode->code}, {"type", ToString(giftCode->type)}, {"amount", giftCode->amount}};
    const eng::InputField* field = inputField.get();
    return {{"shown", IsShown()},
            {"status", ToString(giftCodeStatus)},
            {"message", *_lastMessage},
            {"gift", gift},
            {"input", field ? field->text() : std::string()}};
}

void PopupGiftCode::OnShown() {
    *_leaving = false;
    popupkit::PopIn(basePanel.get());
    popupkit::SetActive(basePanel, true);
    popupkit::SetActive(popupGift, false);
    giftCode.reset();
    giftCodeStatus = GiftCodeStatus::NotFound;
    if (eng::InputField* field = inputField.get())
        field->SetTextWithoutNotify(kPrefilledText);
    else
        eng::Log::Error("PopupGiftCode: no input field to type the code in");
}

void PopupGiftCode::OnUpdate() {
    // The prefilled text is a prompt the player replaces: it goes the moment the field is
    // focused, so that typing does not append to it. Claimed without focusing, it is submitted
    // as it stands (and matches nothing).
    eng::InputField* field = inputField.get();
    if (field && field->isFocused() && field->text() == kPrefilledText) field->SetTextWithoutNotify("");
}

const GiftCode* PopupGiftCode::Match(const GiftCodeConfig* config, const std::string& typed) {
    if (!config) return nullptr;
    const std::string wanted = UpperAscii(typed);
    for (const GiftCode& entry : config->giftCodes)
        if (UpperAscii(entry.code) == wanted) return &entry;
    return nullptr;
}

void PopupGiftCode::OnClickBtnClaim() {
    giftCodeStatus = GiftCodeStatus::NotFound;
    const eng::InputField* field = inputField.get();
    const std::string typed = field ? field->text() : std::string();
    if (!giftCodeConfig) eng::Log::Error("PopupGiftCode: no giftCodeConfig; no code can match");
    const GiftCode* entry = Match(giftCodeConfig.get(), typed);
    if (!entry) {
        CodeInvalid(GiftCodeStatus::NotFound);
        return;
    }
    // Redemption is recorded under the code as configured, so any letter case of a redeemed
    // code counts as redeemed.
    if (GameBase::IsGiftCodeUsed(entry->code)) {
        giftCodeStatus = GiftCodeStatus::Used;
        CodeInvalid(GiftCodeStatus::Used);
        return;
    }
    giftCodeStatus = GiftCodeStatus::Avaiable;
    giftCode = *entry;
    ReceivedGift(*giftCode);
}

void PopupGiftCode::ShowResultPanel(bool gift) {
    popupkit::SetActive(basePanel, false);
    popupkit::SetActive(popupGift, true);
    popupkit::SetActive(hasGiftPanel, gift);
    popupkit::SetActive(incorrectCodePanel, !gift);
    popupkit::PopIn(popupGift.get());
}

void PopupGiftCode::ReceivedGift(const GiftCode& gift) {
    ShowResultPanel(true);
    *_lastMessage = "";
    ShowGiftPicture(gift);
    popupkit::PlayFx(SoundType::REWARD);
}

void PopupGiftCode::ShowGiftPicture(const GiftCode& gift) {
    auto* icon = ChildComponent<eng::Image>(hasGiftPanel, "giftIcon");
    eng::GameObject* amount = Child(hasGiftPanel, "amountTxt");
    if (!icon) eng::Log::Error("PopupGiftCode: the gift view has no giftIcon image");
    if (icon) icon->sprite = gift.icon;

    const ShopConfig* shop = shopConfig.get();
    switch (gift.type) {
        case GiftCodeType::Car:
            if (amount) amount->SetActive(false);
            if (shop && GetCarIndex() < static_cast<int>(shop->carSkinList.size())) {
                if (icon) icon->sprite = shop->carSkinList[static_cast<size_t>(GetCarIndex())].avatar;
            } else {
                eng::Log::Error("PopupGiftCode: the catalogue has no car " + std::to_string(kGiftCarId));
            }
            break;
        case GiftCodeType::Skin:
            if (amount) amount->SetActive(false);
            if (shop && GetSkinIndex() < static_cast<int>(shop->characterSkinList.size())) {
                if (icon) icon->sprite = shop->characterSkinList[static_cast<size_t>(GetSkinIndex())].avatar;
            } else {
                eng::Log::Error("PopupGiftCode: the catalogue has no outfits");
            }
            break;
        case GiftCodeType::Money:
            if (amount) {
                amount->SetActive(true);
                if (auto* label = amount->GetComponent<eng::Text>())
                    label->SetText("+ " + std::to_string(gift.amount));
            }
            break;
    }
    // A picture-less coin gift shows the coin glyph; an empty image would draw a bare rectangle.
    const bool hasPicture = icon && icon->sprite;
    if (icon) icon->gameObject()->SetActive(hasPicture);
    popupkit::SetActive(coinGlyph, !hasPicture);
    if (!hasPicture) return;
    icon->SetNativeSize();
    if (auto* rect = icon->GetComponent<eng::RectTransform>()) {
        const float width = rect->size().x;
        if (width > 0) rect->sizeDelta = rect->sizeDelta * (kGiftIconWidth / width);
    }
}

void PopupGiftCode::CodeInvalid(GiftCodeStatus status) {
    ShowResultPanel(false);
    eng::Log::Info(std::string("CodeInvalid") + ToString(status));
    auto* message = ChildComponent<eng::Text>(incorrectCodePanel, "message");
    const char* text = status == GiftCodeStatus::Used       ? kUsedMessage
                       : status == GiftCodeStatus::NotFound ? kNotFoundMessage
                                                            : nullptr;
    if (!text) return;
    *_lastMessage = text;
    if (message)
        message->SetText(text);
    else
        eng::Log::Error("PopupGiftCode: the message view has no message label");
}

int PopupGiftCode::GetSkinIndex() const {
    if (const ShopConfig* shop = shopConfig.get()) {
        const auto& outfits = shop->characterSkinList;
        for (size_t i = 0; i < outfits.size(); ++i)
            if (outfits[i].type == ChracterSkinType::GiftCode) return static_cast<int>(i);
    }
    return 0;
}

void PopupGiftCode::OnClickedBtnOK() {
    popupkit::SetActive(basePanel, true);
    popupkit::SetActive(popupGift, false);
    popupkit::PopIn(basePanel.get());
    if (!giftCode) return;
    // The gift is taken off the screen before it is granted: a second OK grants nothing.
    const GiftCode gift = *giftCode;
    giftCode.reset();
    switch (gift.type) {
        case GiftCodeType::Car:
            GameBase::SetOwnedCarSkin(kGiftCarId, true);
            GameBase::SetSelectingCarSkin(kGiftCarId);
            break;
        case GiftCodeType::Skin: {
            const int id = GetSkinIndex() + 1;
            GameBase::SetOwnedSkin(id, true);
            GameBase::SetSelectingSkin(id);
            break;
        }
        case GiftCodeType::Money:
            popupkit::PayCoins(gift.amount, "PopupGiftCode");
            break;
    }
    GameBase::SetGiftCodeAsUsed(gift.code);
    AnalyticsManager::LogEventOnGiftCodeSuccess();
}

void PopupGiftCode::OnBackKey() {
    if (eng::GameObject* result = popupGift.get(); result && result->activeSelf())
        OnClickedBtnOK();
    else
        OnClickBtnBack();
}

void PopupGiftCode::OnClickBtnFacebookGroup() {
    popupkit::OpenLink(groupUrl, "ERROR while open group: ");
}

void PopupGiftCode::OnClickBtnBack() {
    if (*_leaving) return;  // a second tap during the fade
    *_leaving = true;
    eng::Ref<PopupGiftCode> self(this);
    popupkit::FadeIn(
        [self] {
            if (PopupGiftCode* popup = self.get()) popup->Hide();
        },
        nullptr);
}
