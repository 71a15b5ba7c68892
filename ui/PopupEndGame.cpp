/*
 * Shows the result of a level, pays for a win and leads on to the next game. OnShowing clears the
 * per-showing flags, draws the award and builds the models; OnShown pays the base award and
 * triggers the models' animators. Continue, the interstitial and a granted video all leave through
 * EndGameInterCallback, where _leaving lets only the first one pass. A win raises the level there,
 * while a skip by video raises it just before and the city button raises it itself. The next game
 * starts through the fader unless another popup is shown instead.
 */
#include "ui/PopupEndGame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameConfig.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Layers.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "engine/ui/Button.h"
#include "gameplay/Character.h"
#include "gameplay/CharacterFace.h"
#include "gameplay/TargetGirl.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "ui/ModelPreview.h"
#include "ui/PopupKit.h"
#include "ui/UiManager.h"

namespace {

constexpr const char* kGirlTemplate = "TargetGirl";
// Popping in: the panel grows from this scale to 1 with an overshoot.
constexpr float kPopInFromScale = 0.85f;
constexpr float kPopInSeconds = 0.3f;

GameConfig* Config() {
    return GameManager::Instance ? GameManager::Instance->gameConfig.get() : nullptr;
}

// Without a config the value of a default-constructed GameConfig is used, so the counter and the
// payment still share one number.
int VideoMultiplier() {
    GameConfig* config = Config();
    return config ? config->WinningMoneyMultipleAfterWatchVideo
                  : GameConfig().WinningMoneyMultipleAfterWatchVideo;
}

}  // namespace

void PopupEndGame::Reflect(eng::FieldVisitor& v) {
    v("popupType", type);
    v("videoBtnToUpdateState", videoBtnToUpdateState);
    v("btnVideo", btnVideo);
    v("btnContinue", btnContinue);
    v("btnCity", btnCity);
    v("modelAnimator", modelAnimator);
    v("girlAnimator", girlAnimator);
    v("addingCoinsText", addingCoinsText);
    v("multipleAddingCoinsText", multipleAddingCoinsText);
    v("_addingCoins", _addingCoins);
    v("modelLoseTfs", modelLoseTfs);
    v("winType", winType);
    v("optionCar", optionCar);
    v("optionGirl", optionGirl);
    v("optionDoor", optionDoor);
    v("optionBonus", optionBonus);
    v("levelText", levelText);
    v("cityConfig", cityConfig);
    v("cityScene", cityScene);
    v("panel", panel);
    v("panelTopReserve", panelTopReserve);
    v("panelBottomReserve", panelBottomReserve);
    v("panelSideReserve", panelSideReserve);
}

void PopupEndGame::OnCreate() {
    PopupBase::OnCreate();
    popupkit::BindButton(btnVideo, "PopupEndGame", [this] { OnClickBtnVideo(); });
    popupkit::BindButton(btnContinue, "PopupEndGame", [this] { OnClickBtnContinue(); });
    popupkit::BindButton(btnCity, "PopupEndGame", [this] { OnClickBtnBuild(); });
}

int PopupEndGame::CityOpeningLevel() const {
    const CityConfig* city = cityConfig.get();
    if (!city || city->listZone.empty()) return 0;
    return city->listZone.front().minLevelToUnlock;
}

// A bonus level pays twice its bonusMoney. Otherwise a random award is cut down to a whole ten and
// doubled: a draw of 57 gives 57 / 10 * 10 = 50, so 100 is paid. Without a config the award is 0.
int PopupEndGame::DrawWinCoins() {
    if (Level* level = LevelManager::Current(); level && level->type == LevelType::BONUS)
        return 2 * level->bonusMoney;
    GameConfig* config = Config();
    if (!config) {
        eng::Log::Error("PopupEndGame: no GameConfig to draw the win award from; the award is 0");
        return 0;
    }
    const int award = eng::Random::Range(config->WinningMoneyMin, config->WinningMoneyMax) / 10 * 10;
    return 2 * award;
}

// Flags set by an earlier showing are cleared, and the video button, which a granted video hides,
// is shown again. The award is drawn once and kept in _addingCoins, so the counter and the payment
// in OnShown agree. On a loss it stays 0.
void PopupEndGame::OnShowing() {
    *_continuePressed = false;
    *_leaving = false;
    *_rewardTaken = false;
    popupkit::SetActive(btnVideo, true);
    // Each showing adds one, but the count stops at the limit: with a limit of 3, a count of 2
    // becomes 3 and then stays there.
    if (AdManager* ads = AdManager::Instance.get())
        ads->waitingLevelCounToShowInterstitial =
            std::min(ads->waitingLevelCounToShowInterstitial + 1, GameBase::CountLevelWinShowAds());
    _addingCoins = 0;
    if (eng::Text* label = levelText.get())
        label->SetText("LEVEL " + std::to_string(GameBase::CurrentLevel()));

    if (type == EndGameType::LOSE) {
        if (eng::GameObject* anchor = modelLoseTfs.get())
            UpdateModelOnTop(anchor);
        else
            eng::Log::Error("PopupEndGame: the lose screen has no modelLoseTfs to stand the outfit at");
    } else {
        _addingCoins = DrawWinCoins();
        if (TextCounter* counter = addingCoinsText.get()) counter->Initialize(_addingCoins);
        if (TextCounter* counter = multipleAddingCoinsText.get()) counter->Initialize(0);
        // On the level that opens the city, the city button replaces the other two. The scene file
        // is tested as well, because otherwise the only button left would be one that
        // OnClickBtnBuild refuses.
        const int cityLevel = CityOpeningLevel();
        const bool cityOpens =
            cityLevel > 0 && GameBase::CurrentLevel() == cityLevel && eng::SceneFileExists(cityScene);
        popupkit::SetActive(btnCity, cityOpens);
        popupkit::SetActive(btnVideo, !cityOpens);
        popupkit::SetActive(btnContinue, !cityOpens);
        ShowWinScene();
    }

    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Add(this, "PopupEndGame::UpdateVideoBtn",
                                 popupkit::Guarded(this, &PopupEndGame::UpdateVideoBtn));
}

void PopupEndGame::ShowWinScene() {
    // The order must follow the values of WinType: the enum value is the index here and again in
    // OnShown's trigger list. A value outside 0 to 3 hides all four scenes and builds no model.
    const eng::Ref<eng::GameObject>* options[] = {&optionCar, &optionGirl, &optionDoor, &optionBonus};
    const int shown = static_cast<int>(winType);
    for (int i = 0; i < 4; ++i)
        popupkit::SetActive(*options[i], i == shown);
    eng::GameObject* scene = shown >= 0 && shown < 4 ? options[shown]->get() : nullptr;
    if (!scene) {
        eng::Log::Error(std::string("PopupEndGame: the win screen has no scene for the win type ") +
                        ToString(winType));
        return;
    }
    auto anchor = [scene](const char* name) {
        eng::GameObject* a = scene->FindChild(name);
        if (!a)
            eng::Log::Error("PopupEndGame: the win scene '" + scene->name() + "' has no child '" + name +
                            "'");
        return a;
    };
    // The character is built for whichever scene is shown, and this call also sets modelAnimator,
    // which OnShown triggers. Only Car and Girl add a second model.
    if (eng::GameObject* a = anchor("Character")) UpdateModelOnTop(a);
    if (winType == WinType::Car) {
        if (eng::GameObject* a = anchor("Car")) UpdateCarOnTop(a);
    } else if (winType == WinType::Girl) {
        if (eng::GameObject* a = anchor("Girl")) UpdateGirlOnTop(a);
    }
}

void PopupEndGame::OnShown() {
    if (SoundManager::Instance)
        SoundManager::Instance->PlayBackgroundSound(SoundType::BG_SOUND_DEFAULT);
    else
        eng::Log::Error(
            "ERROR while PlayBackgroundSound with name: BG_SOUND_DEFAULT: no SoundManager in the scene");
    // Paid before any video. With an award of 100 and a multiplier of 5, this pays 100 while the
    // counter below runs to 500; a granted video later adds the other 400.
    popupkit::PayCoins(_addingCoins, "PopupEndGame");
    if (type == EndGameType::LOSE) {
        if (eng::Animator* model = modelAnimator.get()) model->SetTrigger("lose");
        popupkit::PlayFx(SoundType::LOSE);
    } else {
        if (TextCounter* counter = multipleAddingCoinsText.get())
            counter->Increase(_addingCoins * VideoMultiplier());
        popupkit::PlayFx(SoundType::WIN);
        static const char* const kWinTriggers[] = {"win_car", "win_girl", "win_door", "win_bonus"};
        const int t = static_cast<int>(winType);
        if (eng::Animator* model = modelAnimator.get(); model && t >= 0 && t < 4)
            model->SetTrigger(kWinTriggers[t]);
        if (eng::Animator* girl = girlAnimator.get()) girl->SetTrigger("victory_1");
    }
    PopIn();
}

void PopupEndGame::PopIn() {
    eng::GameObject* g = panel.get();
    if (!g) return;
    // When no new fit is found, the last stored scale is used and the panel still pops in.
    if (std::optional<float> fit = popupkit::FitPanel(g, GetComponent<eng::RectTransform>(), panelTopReserve,
                                                      panelBottomReserve, panelSideReserve))
        *_panelScale = *fit;
    popupkit::PopInAt(g, *_panelScale, kPopInFromScale, kPopInSeconds);
}

void PopupEndGame::OnHiding() {
    if (AdManager* ads = AdManager::Instance.get())
        ads->updateVideoBtns.Remove(this, "PopupEndGame::UpdateVideoBtn");
}

void PopupEndGame::UpdateVideoBtn() {
    CustomButton* button = videoBtnToUpdateState.get();
    AdManager* ads = AdManager::Instance.get();
    if (button) button->UpdateContent(ads && ads->AdRewardIsLoaded, true);
}

// Back acts as Continue only while that button is visible. On the city screen it does nothing, as
// Continue is hidden there.
void PopupEndGame::OnBackKey() {
    eng::GameObject* continueButton = btnContinue.get();
    if (continueButton && continueButton->activeInHierarchy()) OnClickBtnContinue();
}

void PopupEndGame::OnClickBtnVideo() {
    // The screen is on its way out: a video now could only pay or skip a second time.
    if (*_leaving || *_continuePressed) return;
    if (type == EndGameType::LOSE) {
        Level* level = LevelManager::Current();
        AnalyticsManager::LogEventLevelSkipped(GameBase::CurrentLevel(),
                                               level ? level->gameObject()->name() : "");
    }
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        eng::Log::Info("PopupEndGame: no ad service in the scene, no video to show");
        return;
    }
    // A win multiplies coins and a loss skips the level, so each type has its own handler. It is
    // registered before ShowVideo so that an immediate answer finds it.
    if (type == EndGameType::WIN)
        ads->adsRewardCallback.Add(this, "PopupEndGame::EndGameWinRewardCallback",
                                   popupkit::Guarded(this, &PopupEndGame::EndGameWinRewardCallback));
    else
        ads->adsRewardCallback.Add(this, "PopupEndGame::EndGameLoseRewardCallback",
                                   popupkit::Guarded(this, &PopupEndGame::EndGameLoseRewardCallback));
    ads->ShowVideo();
}

void PopupEndGame::EndGameWinRewardCallback() {
    if (*_rewardTaken) return;  // one paid video per showing
    *_rewardTaken = true;
    eng::Tween::Sequence()
        ->AppendInterval(kCallbackDelay)
        .AppendCallback([this] {
            // OnShown has already paid the award once, so only the rest is due: 100 * (5 - 1) =
            // 400.
            _addingCoins = _addingCoins * (VideoMultiplier() - 1);
            popupkit::SetActive(btnVideo, false);
            // Starts the exit. If Continue has started it already, this call only removes the
            // interstitial handler, and the payment below still goes through.
            EndGameInterCallback();
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(this, "PopupEndGame::EndGameWinRewardCallback");
            popupkit::PayCoins(_addingCoins, "PopupEndGame");
            AnalyticsManager::LogEventOnClickx5Reward();
        })
        .SetLink(*this);
}

void PopupEndGame::EndGameLoseRewardCallback() {
    if (*_rewardTaken) return;  // one skip per showing
    *_rewardTaken = true;
    eng::Tween::Sequence()
        ->AppendInterval(kCallbackDelay)
        .AppendCallback([this] {
            // A retry already on its way (Continue) keeps the level: the skip would add one.
            if (*_leaving) {
                if (AdManager* ads = AdManager::Instance.get())
                    ads->adsRewardCallback.Remove(this, "PopupEndGame::EndGameLoseRewardCallback");
                return;
            }
            // The level is raised here because EndGameInterCallback does so only for a win. It
            // comes before that call, so the next game starts from the new number.
            GameBase::SetCurrentLevel(eng::SaturatingAdd(GameBase::CurrentLevel(), 1));  // never wraps
            popupkit::SetActive(btnVideo, false);
            EndGameInterCallback();
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsRewardCallback.Remove(this, "PopupEndGame::EndGameLoseRewardCallback");
        })
        .SetLink(*this);
}

// With an ad service, leaving waits for the interstitial's callback and _leaving stays false until
// then. _continuePressed is therefore set at once, to block a second tap and a video tap during
// the wait.
void PopupEndGame::OnClickBtnContinue() {
    if (*_continuePressed || *_leaving) return;  // once per showing
    *_continuePressed = true;
    AdManager* ads = AdManager::Instance.get();
    if (!ads) {
        // No interstitial can be requested: the request is over at once.
        EndGameInterCallback();
        return;
    }
    ads->adsInterCallback.Add(this, "PopupEndGame::EndGameInterCallback",
                              popupkit::Guarded(this, &PopupEndGame::EndGameInterCallback));
    ads->ShowInter();
}

// Reached from the interstitial, from Continue without ads and from a granted video. The first
// call sets _leaving before the delay, so another one during the wait cannot raise the level
// twice; it only removes the handler.
void PopupEndGame::EndGameInterCallback() {
    // The screen leaves once per showing, whichever of Continue and a granted video comes first.
    if (*_leaving) {
        if (AdManager* ads = AdManager::Instance.get())
            ads->adsInterCallback.Remove(this, "PopupEndGame::EndGameInterCallback");
        return;
    }
    *_leaving = true;
    eng::Tween::Sequence()
        ->AppendInterval(kCallbackDelay)
        .AppendCallback([this] {
            if (AdManager* ads = AdManager::Instance.get())
                ads->adsInterCallback.Remove(this, "PopupEndGame::EndGameInterCallback");
            if (type == EndGameType::WIN) {
                // The free-skin popup goes by the level just won and is tested first; the rating
                // popup goes by the last digit of the new level, so winning level 13 is tested as
                // 4. When either one is shown, the return skips the fade and no game is started
                // from here. A popup that is not set is passed over.
                const int wonLevel = GameBase::CurrentLevel();
                const int newLevel = eng::SaturatingAdd(wonLevel, 1);  // never wraps
                GameBase::SetCurrentLevel(newLevel);
                UiManager* ui = UiManager::Instance.get();
                PopupBase* freeSkin = ui ? ui->popupGetFreeSkin.get() : nullptr;
                PopupBase* rate = ui ? ui->popupRate.get() : nullptr;
                if (wonLevel % kFreeSkinEveryWins == 0 && freeSkin) {
                    freeSkin->Show();
                    Hide();
                    return;
                }
                if (!GameBase::RatingGame() && newLevel % 10 == kRatingLevelDigit && rate) {
                    rate->Show();
                    Hide();
                    return;
                }
            }
            FadeIntoNextGame();
        })
        .SetLink(*this);
}

// The fader is given only the start step, because preparing the game is part of its own work. The
// branch without a fader must therefore call PrepareGame before StartGame.
void PopupEndGame::FadeIntoNextGame() {
    auto start = [] {
        if (GameManager::Instance) GameManager::Instance->StartGame();
    };
    if (Fading* fader = Fading::Instance.get()) {
        fader->FadingIn(nullptr, start);
        return;
    }
    // Without the fader nothing would ever prepare the next game: do its two steps at once.
    eng::Log::Error("PopupEndGame: no Fading in the scene; the next game starts without a fade");
    if (GameManager::Instance) GameManager::Instance->PrepareGame();
    start();
}

// This exit does not pass through EndGameInterCallback, so it raises the level and sets _leaving
// itself, which also blocks the other buttons. The scene file is tested before either change, so a
// refused tap leaves the level and the buttons as they were.
void PopupEndGame::OnClickBtnBuild() {
    if (*_leaving) return;  // the city loads once per showing
    if (!eng::SceneFileExists(cityScene)) {
        eng::Log::Error("PopupEndGame: there is no \"" + cityScene +
                        "\" scene to open; the win screen stays");
        return;
    }
    GameBase::SetCurrentLevel(eng::SaturatingAdd(GameBase::CurrentLevel(), 1));  // never wraps
    *_leaving = true;
    // Set before the load. The flag is static, so it outlives this scene, which a Single load
    // replaces.
    GameBase::IsTriggerTutorialCity = true;
    eng::SceneManager::LoadScene(cityScene, eng::LoadSceneMode::Single);
}

// The template name ends in the worn outfit's id: id 5 gives "MainCharacter_5". modelAnimator
// changes only when a copy was made.
eng::GameObject* PopupEndGame::UpdateModelOnTop(eng::GameObject* anchor) {
    eng::GameObject* copy =
        BuildModel(anchor, "MainCharacter_" + std::to_string(GameBase::SelectingSkin()), ModelKind::Outfit);
    if (copy) modelAnimator = copy->GetComponent<eng::Animator>();
    return copy;
}

eng::GameObject* PopupEndGame::UpdateCarOnTop(eng::GameObject* anchor) {
    return BuildModel(anchor, "TargetCar_" + std::to_string(GameBase::SelectingCarSkin()), ModelKind::Car);
}

eng::GameObject* PopupEndGame::UpdateGirlOnTop(eng::GameObject* anchor) {
    eng::GameObject* copy = BuildModel(anchor, kGirlTemplate, ModelKind::Girl);
    if (copy) girlAnimator = copy->GetComponent<eng::Animator>();
    return copy;
}

// Clears the anchor, copies the named template under it and returns the copy, or null on failure.
// Because the clearing comes first, a missing template leaves the spot empty instead of showing an
// old model. The face follows modelLoseTfs, not type: Fear when it is set, Joy when it is not.
eng::GameObject* PopupEndGame::BuildModel(eng::GameObject* anchor, const std::string& templateName,
                                          ModelKind kind) {
    if (!anchor) return nullptr;
    // What stood here before goes at once from view, and from the scene a little later.
    modelpreview::ClearHolder(anchor, false);

    // This pointer keeps the template alive until the copy is made; hidden below points into the
    // template, not into the copy.
    std::shared_ptr<eng::GameObject> source = eng::Resources::LoadTemplate(templateName);
    if (!source) {
        eng::Log::Error("PopupEndGame: no template '" + templateName + "' for the model at '" +
                        anchor->name() + "'");
        return nullptr;
    }
    // The bat and the rope belong to play, not to the end screen.
    eng::GameObject* hidden = nullptr;
    if (kind == ModelKind::Outfit) {
        auto* character = source->GetComponent<Character>();
        hidden = character ? character->baseballBat.get() : nullptr;
    } else if (kind == ModelKind::Girl) {
        auto* girl = source->GetComponent<TargetGirl>();
        hidden = girl ? girl->rope.get() : nullptr;
    }
    eng::GameObject* copy = modelpreview::CopyModel(anchor, *source, hidden);
    if (!copy) {
        eng::Log::Error("PopupEndGame: the model of '" + templateName + "' could not be copied");
        return nullptr;
    }
    copy->transform().SetLocalScale({1, 1, 1});
    // The crew and the girl smile on a win and look scared on a loss.
    CharacterFace::HoldAll(*copy, modelLoseTfs ? FaceExpression::Fear : FaceExpression::Joy);
    copy->SetActive(true);
    return copy;
}
