// The free-skin offer, shown by the win screen after every sixth level won: one item the player
// does not own, free for one rewarded video. After levels 12, 24, 36 … a car ("UNLOCK NEW
// CAR"), after levels 6, 18, 30 … an outfit ("UNLOCK NEW OUTFIT"; never a GiftCode outfit). The
// item is drawn uniformly among the first four unowned ids of its catalogue and shown as its
// model, growing from 0.75 to 1 (OutBack, 0.25 s) beside the holder's "Shadow".
//
// Continue, or the video (0.15 s after its reward: the item owned and worn), leads through the
// fader straight into the next level, prepared at full cover with the item already in use. With
// nothing left to offer the popup hides itself in the step it is shown and the next level starts.
// By the time it shows, GameBase.CurrentLevel already holds the next level.
#pragma once

#include <nlohmann/json.hpp>

#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupGetFreeSkin : public PopupBase {
    ENG_COMPONENT(PopupGetFreeSkin)

    static constexpr int kOutfitEveryWins = 6;
    static constexpr int kCarEveryWins = 12;
    // Candidates are collected in id order up to this many.
    static constexpr int kMaxCandidates = 4;
    static constexpr float kModelFromScale = 0.75f;
    static constexpr float kModelGrowSeconds = 0.25f;
    static constexpr float kGrantDelay = 0.15f;
    static constexpr const char* kDumpSection = "freeSkin";

    eng::Ref<CustomButton> videoBtnToUpdateState;
    // Model holders (each may hold a "Shadow" child that stays).
    eng::Ref<eng::GameObject> modelOnTopTfs;
    eng::Ref<eng::GameObject> modelCarOnTopTfs;
    eng::Ref<eng::Text> titleText;
    // Id (1-based) of the offered outfit or car; -1 when nothing is offered.
    int _currentSelectingSkin = -1;
    // The offer is an outfit (true) or a car (false).
    bool _isGettingSkin = true;
    // The catalogue (the skin shop's).
    eng::AssetRef<ShopConfig> shopConfig;
    eng::Ref<CustomButton> btnContinue;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

    void OnShowing() override;
    void OnShown() override;
    void OnHiding() override;
    // The back key declines the offer, as Continue does.
    void OnBackKey() override { OnClickBtnContinue(); }

    void UpdateModelOnTopForSkin();
    void UpdateModelOnTopForCar();
    void OnClickBtnContinue();
    void OnClickBtnVideo();
    void EndGameWinRewardCallback();
    void UpdateVideoBtn();

    nlohmann::json DumpState() const;

private:
    // Fades into the next level, started when the cover lifts.
    void GoToNextLevel();
    void Grant();
    // Continue or the grant has already led on this showing: a second tap does nothing.
    eng::Runtime<bool> _leaving;
};
