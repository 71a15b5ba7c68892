// The gift-code screen in the gameplay scene: matching typed text against the configured codes,
// the gift and message views, granting on OK once per device, the group link and the way back.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <memory>
#include <string>
#include <vector>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/ShopConfig.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsService.h"
#include "ui/PopupGiftCode.h"
#include "ui/PopupHome.h"

namespace {

// Drives the gift-code popup through its buttons and handlers and checks both what is on screen
// and what is stored in GameBase. SetUp leaves the popup open over a hidden home screen with 1000
// coins. Claim then types a text and presses the claim button, which leads either to the gift view
// or to a message, and Ok leaves that view. The gift is paid only on OK, so the tests read coins,
// ownership and used flags on both sides of that press.
class PopupGiftCodeTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        eng::Platform::SetKind(eng::Platform::Kind::Android);  // analytics send only on a phone
        eng::LinkOpener::SetHeadless(true);
        eng::LinkOpener::DrainOpened();
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        // The cast gives null when the scene holds no popup of this type, and the check below then
        // ends SetUp before the pointer is used.
        popup_ = dynamic_cast<PopupGiftCode*>(ui().popupGiftCode.get());
        ASSERT_NE(popup_, nullptr);
        GameBase::SetTotalCoins(1000);
        ui().popupHome->Hide();
        popup_->Show();
        // Events and sounds left over from opening the popup are thrown away here, after Show, so
        // the exact counts in the tests cover only what each test does itself.
        AnalyticsService::Drain();
        eng::Audio::DrainPlayed();
    }
    void TearDown() override {
        // The platform kind is global state, so it goes back to Desktop here; otherwise later
        // fixtures would run as a phone and send analytics.
        eng::Platform::SetKind(eng::Platform::Kind::Desktop);
        UiShellTest::TearDown();
    }

    // Types `text` into the field as the player does (the field's own filter applies) and claims.
    void Claim(const std::string& text) {
        popup_->inputField->SetText(text);
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on, so its own
        // checks may fail after this one.
        ASSERT_TRUE(Click(popup_->btnClaim.get()));
    }
    void Ok() { ASSERT_TRUE(Click(popup_->btnOK.get())); }
    // Tells whether the object is really on screen: a null reference gives false, and so does an
    // object that is switched on below a parent that is off.
    static bool Active(const eng::Ref<eng::GameObject>& g) { return g && g->activeInHierarchy(); }
    eng::GameObject* GiftPart(const char* name) const { return popup_->hasGiftPanel->FindChild(name); }
    std::string Message() const {
        return popup_->incorrectCodePanel->FindChild("message")->GetComponent<eng::Text>()->text;
    }
    static int Events(const std::string& name) {
        int n = 0;
        // Reads the recorded events without draining them, so the result is a running total since
        // SetUp and can show that a second OK added nothing.
        for (const AnalyticsEvent& e : AnalyticsService::Recorded())
            n += e.name == name;
        return n;
    }
    static int UsedCodeCount() {
        int n = 0;
        // The codes are listed by hand, so a code added to the configuration is not covered by the
        // zero check until it is added here too.
        for (const char* code : {"PINHEIST100", "WELCOME500", "BIGSCORE1000", "GOLDENMASK", "MASKEDHERO",
                                 "SUITUP", "FASTCAR", "GETAWAY", "FULLTHROTTLE"})
            n += GameBase::IsGiftCodeUsed(code);
        return n;
    }

    PopupGiftCode* popup_ = nullptr;
};

TEST_F(PopupGiftCodeTest, OpensCleanOnTheEntryPanelWithThePromptInTheField) {
    EXPECT_TRUE(Active(popup_->basePanel));
    EXPECT_FALSE(Active(popup_->popupGift));
    EXPECT_EQ(popup_->inputField->text(), PopupGiftCode::kPrefilledText);
    EXPECT_FALSE(popup_->giftCode.has_value());
    // Focusing the field clears the prompt so that typing replaces it.
    popup_->inputField->ActivateInputField();
    Step(1);
    EXPECT_EQ(popup_->inputField->text(), "");
}

TEST_F(PopupGiftCodeTest, TextThatMatchesNoCodeShowsTheWrongCodeMessageAndChangesNothing) {
    // Each text is paired with a label for the failure trace. In the non-ASCII case the literal is
    // split before 100 because a hex escape takes in every hex digit that follows it, so the
    // digits would otherwise become part of the last escape.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"the prompt claimed untouched", PopupGiftCode::kPrefilledText},
        {"empty", ""},
        {"spaces only", "     "},
        {"a trailing space", "PINHEIST100 "},
        {"a leading space", " PINHEIST100"},
        {"10,000 characters", std::string(10000, 'A')},
        {"10,000 characters starting with a code", "WELCOME500" + std::string(9990, '0')},
        {"non-ASCII letters",
         "\xD0\x9F\xD0\x98\xD0\x9D\xD0\xA5\xD0\x95\xD0\x99\xD0\xA1\xD0\xA2"
         "100"},
        {"a dotted capital I", "P\xC4\xB0NHEIST100"},
        {"broken UTF-8", "PINHEIST\xFF\xFE"},
        {"control characters only", "\x01\x07\x1b\t"},
        {"another game's code", "FREESTUFF"},
    };
    // Every round ends with OK back on the entry panel, which is where the next Claim has to
    // start.
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        Claim(text);
        EXPECT_EQ(popup_->giftCodeStatus, GiftCodeStatus::NotFound);
        EXPECT_FALSE(popup_->giftCode.has_value());
        EXPECT_FALSE(Active(popup_->basePanel));
        EXPECT_TRUE(Active(popup_->incorrectCodePanel));
        EXPECT_FALSE(Active(popup_->hasGiftPanel));
        EXPECT_EQ(Message(), "The code is not correct, please try another one!");
        Ok();
        EXPECT_TRUE(Active(popup_->basePanel));
        EXPECT_FALSE(Active(popup_->popupGift));
    }
    EXPECT_EQ(GameBase::TotalCoins(), 1000);
    EXPECT_EQ(UsedCodeCount(), 0);
    EXPECT_EQ(Events("on_gift_code_success"), 0);
    // One log line per refusal, so the twelve cases must give exactly twelve.
    EXPECT_EQ(CountLog("CodeInvalidNotFound"), static_cast<int>(cases.size()));
    // The popup itself neither trims nor drops anything: a line break after a code is no match.
    EXPECT_EQ(PopupGiftCode::Match(popup_->giftCodeConfig.get(), "PINHEIST100\n"), nullptr);
    // Match can be called without a configuration and then finds no code.
    EXPECT_EQ(PopupGiftCode::Match(nullptr, "PINHEIST100"), nullptr);
}

TEST_F(PopupGiftCodeTest, ACoinCodeInAnyLetterCaseIsPaidOnOkOnceAndThenRefused) {
    Claim("welcome500");
    EXPECT_EQ(popup_->giftCodeStatus, GiftCodeStatus::Avaiable);
    ASSERT_TRUE(popup_->giftCode.has_value());
    // The match gives back the configuration's spelling, not the typed one. The used flag is
    // checked under this same spelling, so welcome500 and WELCOME500 share one flag.
    EXPECT_EQ(popup_->giftCode->code, "WELCOME500");
    EXPECT_TRUE(Active(popup_->hasGiftPanel));
    EXPECT_FALSE(Active(popup_->incorrectCodePanel));
    ASSERT_TRUE(GiftPart("amountTxt")->activeSelf());
    EXPECT_EQ(GiftPart("amountTxt")->GetComponent<eng::Text>()->text, "+ 500");
    // The code has no picture: the coin is drawn instead of an empty image.
    EXPECT_TRUE(popup_->coinGlyph->activeSelf());
    EXPECT_FALSE(GiftPart("giftIcon")->activeSelf());
    // The whole list is compared, so a second sound played by the claim would fail here as well.
    EXPECT_EQ(eng::Audio::DrainPlayed(), std::vector<std::string>{"reward"});
    EXPECT_EQ(GameBase::TotalCoins(), 1000);  // nothing before OK
    EXPECT_FALSE(GameBase::IsGiftCodeUsed("WELCOME500"));

    Ok();
    EXPECT_EQ(GameBase::TotalCoins(), 1500);
    EXPECT_TRUE(GameBase::IsGiftCodeUsed("WELCOME500"));
    EXPECT_FALSE(popup_->giftCode.has_value());
    EXPECT_EQ(Events("on_gift_code_success"), 1);
    // The handler is called directly, without the button. The first OK emptied giftCode, so there
    // is nothing left to pay: coins stay at 1500 and the event count at 1.
    popup_->OnClickedBtnOK();  // a second OK grants nothing
    EXPECT_EQ(GameBase::TotalCoins(), 1500);
    EXPECT_EQ(Events("on_gift_code_success"), 1);

    // The exact and a mixed spelling both have to reach the flag set by the lower-case claim.
    for (const char* again : {"WELCOME500", "Welcome500"}) {
        SCOPED_TRACE(again);
        Claim(again);
        EXPECT_EQ(popup_->giftCodeStatus, GiftCodeStatus::Used);
        EXPECT_EQ(Message(), "You already claimed this code!");
        Ok();
    }
    EXPECT_EQ(CountLog("CodeInvalidUsed"), 2);
    EXPECT_EQ(GameBase::TotalCoins(), 1500);
    EXPECT_EQ(Events("on_gift_code_success"), 1);
}

TEST_F(PopupGiftCodeTest, OutfitAndCarCodesShowTheItemsAvatarThenGrantAndWearIt) {
    const ShopConfig& shop = *popup_->shopConfig;
    // This is a list index, while ownership and selection use ids that start at one: index 9 is
    // outfit 10, and car index 2 is car 3 in the cases below.
    ASSERT_EQ(popup_->GetSkinIndex(), 9);  // the catalogue's Golden Mask
    ASSERT_GT(shop.carSkinList.size(), 2u);
    struct Case {
        const char* code;
        bool outfit;
        int id;
        eng::Sprite* avatar;
    };
    const Case cases[] = {
        {"goldenmask", true, 10, shop.characterSkinList[9].avatar.get()},
        {"FASTCAR", false, 3, shop.carSkinList[2].avatar.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Claim(c.code);
        auto* icon = GiftPart("giftIcon")->GetComponent<eng::Image>();
        // Without this check two null sprites would compare as equal, and the size check below
        // would read through a null pointer.
        ASSERT_NE(c.avatar, nullptr);
        EXPECT_EQ(icon->sprite.get(), c.avatar);
        EXPECT_TRUE(icon->gameObject()->activeSelf());
        EXPECT_FALSE(popup_->coinGlyph->activeSelf());
        EXPECT_FALSE(GiftPart("amountTxt")->activeSelf());
        // 300 units wide, in the picture's proportions.
        const eng::Vec2 size = icon->GetComponent<eng::RectTransform>()->size();
        const eng::Vec2 native = c.avatar->nativeSize();
        EXPECT_FLOAT_EQ(size.x, PopupGiftCode::kGiftIconWidth);
        // The height follows from the fixed width: a picture of 600 by 400 would be drawn 300 by
        // 200. The division may round, hence the tolerance.
        EXPECT_NEAR(size.y, PopupGiftCode::kGiftIconWidth * native.y / native.x, 0.01f);
        // Showing the gift must not grant it, so the item is still not owned at this point.
        EXPECT_EQ(c.outfit ? GameBase::IsThisSkinOwned(c.id) : GameBase::IsThisCarSkinOwned(c.id), false);

        Ok();
        if (c.outfit) {
            EXPECT_TRUE(GameBase::IsThisSkinOwned(c.id));
            EXPECT_EQ(GameBase::SelectingSkin(), c.id);
        } else {
            EXPECT_TRUE(GameBase::IsThisCarSkinOwned(c.id));
            EXPECT_EQ(GameBase::SelectingCarSkin(), c.id);
        }
    }
    EXPECT_EQ(GameBase::TotalCoins(), 1000);
    // Another code for the same outfit is redeemed on its own and only wears it again.
    GameBase::SetSelectingSkin(1);
    // Outfit 1 was put on just before, so wearing 10 again is a visible change. The used flag
    // belongs to the code and not to the outfit, which is why owning outfit 10 already does not
    // block this claim.
    Claim("SUITUP");
    Ok();
    EXPECT_TRUE(GameBase::IsGiftCodeUsed("SUITUP"));
    EXPECT_EQ(GameBase::SelectingSkin(), 10);
    // One event for each code redeemed: goldenmask, FASTCAR and SUITUP.
    EXPECT_EQ(Events("on_gift_code_success"), 3);
}

TEST_F(PopupGiftCodeTest, WithoutAGiftOutfitInTheCatalogueAnOutfitCodeGivesOutfitOne) {
    auto catalogue = std::make_shared<ShopConfig>();
    catalogue->characterSkinList.resize(3);  // all Normal
    // Only the shop is replaced. The list of codes stays as it was, so MASKEDHERO still matches.
    popup_->shopConfig.Reset(catalogue, "TestShop");
    // With no gift outfit to find, the index falls back to 0, which the grant turns into outfit id
    // 1. Outfit 2 is selected first so that the change to 1 can be seen.
    EXPECT_EQ(popup_->GetSkinIndex(), 0);
    GameBase::SetSelectingSkin(2);
    Claim("MASKEDHERO");
    EXPECT_FALSE(GiftPart("giftIcon")->activeSelf());  // outfit 1 of this catalogue has no avatar
    Ok();
    EXPECT_EQ(GameBase::SelectingSkin(), 1);
    EXPECT_TRUE(GameBase::IsGiftCodeUsed("MASKEDHERO"));
}

TEST_F(PopupGiftCodeTest, BackBeforeOkGrantsNothingAndTheNextOpeningStartsClean) {
    Claim("GETAWAY");
    ASSERT_TRUE(popup_->giftCode.has_value());
    // Back belongs to the entry panel, which the gift view replaces; it is left by code here.
    EXPECT_FALSE(popup_->btnBack->gameObject()->activeInHierarchy());
    popup_->OnClickBtnBack();
    popup_->OnClickBtnBack();  // tapped twice: one fade
    // Long enough for the fade to run and swap the two screens, which does not happen at the
    // moment of the call.
    Seconds(1.5f);
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_TRUE(ui().popupHome->IsShown());
    EXPECT_FALSE(GameBase::IsGiftCodeUsed("GETAWAY"));
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(3));
    EXPECT_EQ(Events("on_gift_code_success"), 0);

    // Repeats the steps of SetUp, so the second opening starts from the same state as the first.
    ui().popupHome->Hide();
    popup_->Show();
    EXPECT_FALSE(popup_->giftCode.has_value());
    EXPECT_EQ(popup_->giftCodeStatus, GiftCodeStatus::NotFound);
    EXPECT_EQ(popup_->inputField->text(), PopupGiftCode::kPrefilledText);
    EXPECT_TRUE(Active(popup_->basePanel));
    EXPECT_FALSE(Active(popup_->popupGift));
    // Leaving before OK did not use up the code, so it can be claimed again.
    Claim("GETAWAY");
    EXPECT_EQ(popup_->giftCodeStatus, GiftCodeStatus::Avaiable);
}

TEST_F(PopupGiftCodeTest, TheGroupButtonOpensOnlyWebLinks) {
    ASSERT_TRUE(Click(popup_->btnFacebookGroup.get()));
    EXPECT_EQ(eng::LinkOpener::DrainOpened(), std::vector<std::string>{popup_->groupUrl});
    // An empty link, two schemes that are not web links, and a web link with a space in it: each
    // must be refused with an error and open nothing.
    for (const char* bad : {"", "javascript:alert(1)", "file:///etc/passwd", "https://bad link"}) {
        SCOPED_TRACE(bad);
        // Cleared in each round so that the count below is one per link and not a running total.
        eng::Log::ClearCapture();
        popup_->groupUrl = bad;
        popup_->OnClickBtnFacebookGroup();
        EXPECT_TRUE(eng::LinkOpener::DrainOpened().empty());
        EXPECT_EQ(CountLog("ERROR while open group: ", true), 1);
    }
    EXPECT_TRUE(popup_->IsShown());
}

}  // namespace
