// TextCounter's count (steps, waits, formatting, successive counts) and CustomButton's press,
// release, sprite and video-button behaviour.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/render/SpriteLoader.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/TextCounter.h"

namespace {

// TextCounterTest ticks its world by hand with this frame length; the button tests advance frames
// through the inherited Step instead.
constexpr float kFrame = 1.0f / 60.0f;

// Runs the counter in a bare world, without the gameplay scene, so nothing but Tick moves a count
// on. The label sits in a layout row because the counter's effect on that row is tested too.
class TextCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::ClearCapture();
        // The world is built before the objects that go into it.
        world_ = std::make_unique<eng::World>();
        eng::GameObject* row = eng::GameObject::Create("Row");
        row->AddComponent<eng::RectTransform>();
        layout_ = row->AddComponent<eng::HorizontalLayoutGroup>();
        eng::GameObject* g = eng::GameObject::Create("Counter", row);
        g->AddComponent<eng::RectTransform>();
        // The label shares the counter's object, and the counter finds it by itself: no test hands
        // it over, yet Text() must return this one.
        label_ = g->AddComponent<eng::Text>();
        counter_ = g->AddComponent<TextCounter>();
    }
    void TearDown() override { world_.reset(); }

    // Every distinct text shown from now until the count ends (at most `frames` frames).
    std::vector<std::string> Run(int frames = 120) {
        // The list starts with the text already on screen, because a count shows its first step
        // before any tick; without this entry that step would be lost. Repeated texts are dropped,
        // so the list gives the order of steps but not how long each lasted. The frame limit keeps
        // a count that never ends from hanging the test.
        std::vector<std::string> shown{label_->text};
        for (int i = 0; i < frames && counter_->counting(); ++i) {
            world_->Tick(kFrame);
            if (label_->text != shown.back()) shown.push_back(label_->text);
        }
        return shown;
    }

    // The raw pointers below are set in SetUp and must not be used once TearDown has destroyed the
    // world.
    std::unique_ptr<eng::World> world_;
    eng::HorizontalLayoutGroup* layout_ = nullptr;
    eng::Text* label_ = nullptr;
    TextCounter* counter_ = nullptr;
};

}  // namespace

TEST_F(TextCounterTest, InitializeShowsThePrefixedGroupedNumberAndKeepsTheRowLaidOut) {
    counter_->prefix = "+";
    counter_->Initialize(1234);
    EXPECT_EQ(label_->text, "+1,234");
    EXPECT_EQ(counter_->Value(), 1234);
    EXPECT_EQ(counter_->nextValue, 1234);
    EXPECT_EQ(counter_->targetValue, 1234);
    EXPECT_TRUE(layout_->enabled());
    EXPECT_EQ(counter_->Text(), label_);
    // Reset changes the label alone: it drops the prefix and shows 0, while Value() keeps 1234.
    counter_->Reset();
    EXPECT_EQ(label_->text, "0");
    EXPECT_EQ(counter_->Value(), 1234);

    struct Case {
        int value;
        const char* text;
    };
    // The last row is the smallest int. It is written as a subtraction because 2147483648 does not
    // fit in an int, so negating that literal would give a wider type.
    for (const Case& c : std::vector<Case>{{0, "0"},
                                           {999, "999"},
                                           {1000, "1,000"},
                                           {-1500, "-1,500"},
                                           {1234567, "1,234,567"},
                                           {-2147483647 - 1, "-2,147,483,648"}})
        EXPECT_EQ(TextCounter::FormatN0(c.value), c.text);
}

TEST_F(TextCounterTest, CountsInStepsThatEachLastAFrame) {
    counter_->Initialize(1000);
    counter_->Increase(300);
    // The first step shows at once.
    EXPECT_EQ(label_->text, "1,010");
    // A distance of 300 is split into 30 steps of 10. Run begins with 1,010, already shown, so
    // entry i is 1010 + 10 * i and entry 29 is 1,300.
    const std::vector<std::string> shown = Run();
    ASSERT_EQ(shown.size(), 30u);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], TextCounter::FormatN0(1010 + 10 * static_cast<int>(i)));
    EXPECT_EQ(counter_->Value(), 1300);

    // Fewer than 30 to go: one at a time, stopping on the target.
    counter_->Initialize(10);
    counter_->Increase(5);
    EXPECT_EQ(Run(), (std::vector<std::string>{"11", "12", "13", "14", "15"}));
    EXPECT_EQ(counter_->Value(), 15);

    // Down, with a remainder: 29 steps of 3 from 100 reach 13, the 30th lands on 10.
    counter_->Initialize(100);
    counter_->Decrease(90);
    // Entry 0 is 97, shown by Decrease itself, so entry 28 is 100 - 29 * 3 = 13.
    const std::vector<std::string> down = Run();
    ASSERT_EQ(down.size(), 30u);
    EXPECT_EQ(down[28], "13");
    EXPECT_EQ(down.back(), "10");
}

TEST_F(TextCounterTest, NothingToCountAndQuickSuccessiveCounts) {
    counter_->Initialize(500);
    // A zero change must not start a count, or counting() would stay true with nothing left to
    // show.
    counter_->Increase(0);
    EXPECT_EQ(label_->text, "500");
    EXPECT_FALSE(counter_->counting());

    counter_->Increase(100);
    world_->Tick(kFrame);
    // The first count is still running towards 600, so the new target is 600 + 50 = 650. Adding to
    // the number on screen instead would lose the rest of the first amount.
    counter_->Increase(50);  // aims at the last target plus 50, from the number shown
    EXPECT_EQ(counter_->nextValue, 650);
    Run();
    EXPECT_EQ(counter_->Value(), 650);
    EXPECT_EQ(label_->text, "650");
}

TEST_F(TextCounterTest, AHiddenLabelTakesTheEndValueAtOnce) {
    counter_->Initialize(10);
    // No tick follows, so 10 + 40 has to be on the label when Increase returns.
    counter_->gameObject()->SetActive(false);
    counter_->Increase(40);
    EXPECT_EQ(label_->text, "50");
    EXPECT_EQ(counter_->Value(), 50);
}

// Uses the whole gameplay scene, since the buttons hang under its Canvas.
class CustomButtonTest : public UiShellTest {
protected:
    // The button has not had a frame when it is returned. Callers set the scale or sprite first
    // and then call Step(1), because the button records both as its normal look on its first
    // frame.
    CustomButton* MakeButton(const std::string& name, bool withImage = true) {
        eng::GameObject* g = eng::GameObject::Create(name, eng::GameObject::Find("Canvas"));
        g->AddComponent<eng::RectTransform>();
        if (withImage) g->AddComponent<eng::Image>();
        return g->AddComponent<CustomButton>();
    }
    // All these sprites are the same white square; tests tell them apart by name.
    static std::shared_ptr<eng::Sprite> Sprite(const char* name) {
        return eng::MakeSolidSprite(4, 4, eng::Color::White(), 100, name);
    }
    static eng::PointerEventData Press() { return {}; }
};

TEST_F(CustomButtonTest, PressScalesAndSoundsEvenWhenDisabledReleaseRestores) {
    CustomButton* b = MakeButton("Btn");
    b->transform().SetLocalScale({2, 2, 1});
    Step(1);  // first frame: records the scale
    EXPECT_EQ(b->oriScale, eng::Vec3(2, 2, 1));
    // Empties the list of played sounds so that the next check sees the press alone. Each later
    // drain does the same for the press after it.
    eng::Audio::DrainPlayed();

    b->SetDisable();
    b->OnUiPointerDown(Press());
    EXPECT_NEAR(b->transform().localScale().x, 2.2f, 1e-5f);
    EXPECT_EQ(eng::Audio::DrainPlayed(), std::vector<std::string>{"click_on_button"});
    b->OnUiPointerUp(Press());
    EXPECT_EQ(b->transform().localScale(), eng::Vec3(2, 2, 1));

    // The field holds a plain int, hence the cast. With scaleValue 1.5 the recorded scale of 2
    // grows to 3, measured from the restored scale and not from the earlier 2.2.
    b->customOnClickSound = static_cast<int>(SoundType::TAP_TO_PLAY);
    b->scaleValue = 1.5f;
    b->SetEnable();
    b->OnUiPointerDown(Press());
    EXPECT_NEAR(b->transform().localScale().y, 3.0f, 1e-5f);
    EXPECT_EQ(eng::Audio::DrainPlayed(), std::vector<std::string>{"tap_to_play"});
    b->OnUiPointerUp(Press());

    // City buttons neither grow nor sound.
    b->isCityButton = true;
    b->OnUiPointerDown(Press());
    EXPECT_EQ(b->transform().localScale(), eng::Vec3(2, 2, 1));
    EXPECT_TRUE(eng::Audio::DrainPlayed().empty());
}

// A tap reaches a button once it has been on screen a moment, and not right after another tap:
// the second tap of a double tap never lands on what the first one opened or uncovered.
TEST_F(CustomButtonTest, TapsWaitForANewButtonToSettleAndForTheLastTapToPass) {
    CustomButton* a = MakeButton("A");
    CustomButton* b = MakeButton("B");
    int clicksA = 0, clicksB = 0;
    a->onClick.AddListener([&] { ++clicksA; });
    b->onClick.AddListener([&] { ++clicksB; });
    // The cast cuts off part frames, so one is added to be sure the wait has passed: 0.5 s gives
    // 31 frames.
    auto secondsOfFrames = [](double s) { return static_cast<int>(s * 60) + 1; };

    a->OnUiClick(Press());  // just shown
    EXPECT_EQ(clicksA, 0);
    Step(secondsOfFrames(CustomButton::kSettleSeconds));
    a->OnUiClick(Press());
    // Both buttons have settled by now, so what holds this tap back is the tap on the other
    // button: the time of the last tap is shared between buttons.
    b->OnUiClick(Press());  // the same moment: the second finger of a double tap
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    Step(secondsOfFrames(CustomButton::kRetapSeconds));
    b->OnUiClick(Press());
    EXPECT_EQ(clicksB, 1);

    // Shown again: settles again. Clicks from code are never held back.
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    // Waits just long enough for the last tap to pass, which leaves settling as the one reason to
    // refuse the next tap. This needs kRetapSeconds, plus the extra frame, to stay shorter than
    // kSettleSeconds.
    Step(secondsOfFrames(CustomButton::kRetapSeconds));
    a->OnUiClick(Press());
    EXPECT_EQ(clicksA, 1);
    EXPECT_TRUE(a->Click());
    EXPECT_EQ(clicksA, 2);
}

TEST_F(CustomButtonTest, SpritesFollowTheStateAndTheFirstFrameTakesTheNormalOne) {
    CustomButton* b = MakeButton("Btn");
    auto* image = b->GetComponent<eng::Image>();
    // Set before the first frame, because imgNormal is never assigned here and must be picked up
    // from the image.
    image->SetSprite(Sprite("normal"));
    b->imgPressed.Reset(Sprite("pressed"), "pressed");
    b->imgDisable.Reset(Sprite("disabled"), "disabled");
    Step(1);
    ASSERT_TRUE(b->imgNormal);
    EXPECT_EQ(b->imgNormal->name, "normal");

    b->OnUiPointerDown(Press());
    EXPECT_EQ(image->sprite->name, "pressed");
    b->OnUiPointerUp(Press());
    EXPECT_EQ(image->sprite->name, "normal");

    b->TestSetDisableButton();
    EXPECT_FALSE(b->interactable());
    EXPECT_EQ(image->sprite->name, "disabled");
    b->OnUiPointerDown(Press());  // no swap while disabled
    EXPECT_EQ(image->sprite->name, "disabled");
    // A release must not put the normal sprite back on a disabled button; SetEnable does that.
    b->OnUiPointerUp(Press());
    EXPECT_EQ(image->sprite->name, "disabled");
    b->SetEnable();
    EXPECT_EQ(image->sprite->name, "normal");

    MakeButton("Bare", false);
    // The missing image is reported on the first frame, not on creation, so the count goes from 0
    // to exactly 1.
    EXPECT_EQ(CountLog("Error while GetComponent<Image>().sprite of: Bare", true), 0);
    Step(1);
    EXPECT_EQ(CountLog("Error while GetComponent<Image>().sprite of: Bare", true), 1);
}

TEST_F(CustomButtonTest, AVideoButtonShowsItsWaitingIconExactlyWhileDisabled) {
    CustomButton* b = MakeButton("Video");
    eng::GameObject* icon = eng::GameObject::Create("Fetch", b->gameObject());
    b->fetchIcon = icon;
    struct Case {
        bool enable, video, iconShown, interactable;
    };
    // The order of the rows matters. The third is not a video button, so its icon is hidden only
    // because the second row left it that way.
    for (const Case& c : std::vector<Case>{
             {false, true, true, false}, {true, true, false, true}, {false, false, false, false}}) {
        b->UpdateContent(c.enable, c.video);
        EXPECT_EQ(icon->activeSelf(), c.iconShown) << c.enable << c.video;
        EXPECT_EQ(b->interactable(), c.interactable);
    }
    // A plain button leaves the icon as it is.
    icon->SetActive(true);
    b->UpdateContent(true, false);
    EXPECT_TRUE(icon->activeSelf());
}
