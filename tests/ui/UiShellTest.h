// Fixture of the UI shell tests: the gameplay scene in play (see PlayingLevelTest) plus helpers
// to reach its popups, click their buttons and add the ad facade.
#pragma once

#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/ui/Button.h"
#include "services/AdManager.h"
#include "ui/PopupBase.h"
#include "ui/UiManager.h"

// A popup that counts its hooks; also stands in for screens the scene does not have.
class CountingPopup : public PopupBase {
    ENG_COMPONENT(CountingPopup)
    int showing = 0, shown = 0, hiding = 0, hidden = 0;
    // Whether the object was active when each hook last ran.
    bool activeAtShowing = false, activeAtShown = false, activeAtHiding = false, activeAtHidden = false;
    void OnShowing() override { ++showing, activeAtShowing = IsShown(); }
    void OnShown() override { ++shown, activeAtShown = IsShown(); }
    void OnHiding() override { ++hiding, activeAtHiding = IsShown(); }
    void OnHidden() override { ++hidden, activeAtHidden = IsShown(); }
};

class UiShellTest : public PlayingLevelTest {
protected:
    UiManager& ui() { return *UiManager::Instance; }

    // A counting popup under the canvas, hidden by its creation hook.
    CountingPopup* AddPopup(const std::string& name) {
        eng::GameObject* canvas = eng::GameObject::Find("Canvas");
        EXPECT_NE(canvas, nullptr);
        eng::GameObject* g = eng::GameObject::Create(name, canvas);
        g->AddComponent<eng::RectTransform>();
        return g->AddComponent<CountingPopup>();
    }
    // The ad facade with no adapter behind it: rewards are granted by the test.
    AdManager* AddAdFacade() { return eng::GameObject::Create("AdServices")->AddComponent<AdManager>(); }
    static void GrantReward(AdManager* ads) {
        ads->adsRewardCallback.Invoke();
        ads->adsRewardCallback.Clear();
    }
    static bool Click(eng::Component* button) {
        auto* b = button ? button->GetComponent<eng::Button>() : nullptr;
        return b && b->Click();
    }
    static bool Click(eng::GameObject* button) {
        auto* b = button ? button->GetComponent<eng::Button>() : nullptr;
        return b && b->Click();
    }
    void Seconds(float s) { Step(static_cast<int>(s / kFrame) + 1); }
    static int CountLog(const std::string& needle, bool errorsOnly = false) {
        int n = 0;
        for (const auto& l : eng::Log::Captured())
            if ((!errorsOnly || l.level == eng::LogLevel::Error) && l.text.find(needle) != std::string::npos)
                ++n;
        return n;
    }
    static nlohmann::json VisiblePopups() { return eng::StateDump::Collect()["popups"]; }
};
