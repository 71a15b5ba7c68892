/*
 * Plays the gameplay scene frame by frame and checks the road of a game: choosing and loading a
 * level, placing the camera, starting, ending, and swapping outfits and cars. Level selection is
 * tested on its own through a static function and small made-up orders. The other tests write
 * saved progress first and then load the scene, because its first frame prepares the game from
 * that progress. Results are read from the two managers, the captured log and the state dump. A
 * world must be gone before the store and caches are reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameBase.h"
#include "core/GameConfig.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelLoopingConfig.h"
#include "core/LevelManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ShapeRenderer.h"
#include "gameplay/Character.h"
#include "gameplay/TargetCar.h"
#include "tests/support/FreshState.h"
#include "ui/UiManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ResetProgress() {
    // The cache matters too: the level orders are rewritten in memory by reshuffles.
    testsupport::ResetStoreAndCaches();
    eng::Platform::SetKind(eng::Platform::Kind::Desktop);
}

// Reading the capture leaves the lines in place, so counts add up until it is cleared: a second
// win raises the count from 1 to 2. The comparison yields 0 or 1, which is added directly.
int CountLines(const std::string& needle) {
    int n = 0;
    for (const auto& line : eng::Log::Captured())
        n += line.text.find(needle) != std::string::npos;
    return n;
}

// Names of the visible popups, as the state dump lists them.
nlohmann::json VisiblePopups() {
    return eng::StateDump::Collect()["popups"];
}
// Builds the same JSON array the dump contains. Arrays compare element by element, so the order of
// the names counts too.
nlohmann::json Popups(std::initializer_list<const char*> names) {
    nlohmann::json out = nlohmann::json::array();
    for (const char* n : names)
        out.push_back(n);
    return out;
}

// Looks at error lines only, so the same text logged at a lower level does not satisfy a test.
bool HasError(const std::string& needle) {
    for (const auto& line : eng::Log::Captured())
        if (line.level == eng::LogLevel::Error && line.text.find(needle) != std::string::npos) return true;
    return false;
}

// The gameplay scene on a fresh store, after its first frame (the first game is prepared).
class GameFlowTest : public ::testing::Test {
protected:
    // Only the progress is reset here. Loading is left to the test, which can first store a level,
    // skin or key count for the scene to pick up.
    void SetUp() override { ResetProgress(); }
    void TearDown() override {
        // The world goes first, so that none of its objects are still alive when the caches and
        // the store are emptied.
        world_.reset();
        ResetProgress();
    }

    // Pass false for firstFrame to change a manager or its config after loading but before the
    // first game is prepared.
    void Load(int width = 1080, int height = 1920, bool firstFrame = true) {
        // The new world is built before the assignment releases an old one. Tests that load
        // several times therefore reset world_ at the end of each round.
        world_ = std::make_unique<eng::World>(eng::WorldOptions{width, height, true});
        ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
        ASSERT_TRUE(GameManager::Instance);
        ASSERT_TRUE(LevelManager::Instance);
        if (firstFrame) Tick();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }
    // Waits on the game clock instead of counting frames, so a wait keeps its meaning while the
    // time scale is 1.15. It may run over by up to one frame, which is why the checks keep a
    // margin around each deadline.
    void TickSeconds(float gameSeconds) {
        const double until = eng::Time::time() + gameSeconds;
        while (eng::Time::time() < until)
            world_->Tick(kFrame);
    }

    GameManager& gm() { return *GameManager::Instance; }
    LevelManager& lm() { return *LevelManager::Instance; }
    // Null while no level is loaded, which one test brings about on purpose.
    Level* level() { return lm().currentLevel.get(); }
    // An empty name stands for no level, so a comparison fails with a readable message instead of
    // crashing.
    std::string LevelName() { return level() ? level()->gameObject()->name() : ""; }

    std::unique_ptr<eng::World> world_;
};

// ---- level selection ------------------------------------------------------------------------

std::shared_ptr<LevelLoopingConfig> Order(int beforeLoop, int entries, std::vector<int> exclude = {}) {
    auto order = std::make_shared<LevelLoopingConfig>();
    order->assetName = "TestOrder";
    order->levelIdBeforeLoop = beforeLoop;
    order->excludeLevels = std::move(exclude);
    // The value gives away its position: a picked 1021 means that index 21 was used.
    for (int i = 0; i < entries; ++i)
        order->shuffledLevels.push_back(1000 + i);
    return order;
}

// Levels up to levelIdBeforeLoop are their own template number. Later ones index the order by the
// remainder: 101 mod 80 is 21, giving 1021, while 160 mod 80 is 0, giving the first entry.
TEST(GameFlowSelection, AuthoredLevelsThenTheLoopOrder) {
    struct Case {
        int level;
        int expected;
    };
    auto order = Order(100, 80);
    for (const Case& c :
         std::vector<Case>{{1, 1}, {100, 100}, {101, 1021}, {160, 1000}, {180, 1020}, {0, 0}}) {
        EXPECT_EQ(LevelManager::ChooseTemplateNumber(*order, c.level), std::optional<int>(c.expected))
            << "level " << c.level;
    }
    // Nothing above picked the entry count − 1, so the order is untouched.
    EXPECT_EQ(order->shuffledLevels, Order(100, 80)->shuffledLevels);

    // A level number below a (broken) negative levelIdBeforeLoop still indexes inside the list.
    auto negative = Order(-10, 80);
    // -3 lies above -10, so the loop order is used. In C++ -3 % 80 is -3, which has to be brought
    // up by 80 to index 77, hence 1077.
    EXPECT_EQ(LevelManager::ChooseTemplateNumber(*negative, -3), std::optional<int>(1077));
}

// The order is reshuffled when the picked entry equals its size minus one. Level 101 picks index
// 21, which holds 79, and the list has 80 entries. The picked 79 is still returned, and the new
// order serves later levels.
TEST(GameFlowSelection, PickingCountMinusOneReshufflesForLaterLevels) {
    // A fixed seed makes a run repeatable. The check itself does not depend on it, because the
    // list is sorted before it is compared.
    eng::Random::Seed(7);
    auto order = Order(100, 80, {5, 6});
    order->shuffledLevels[21] = 79;
    const std::vector<int>* list = &order->shuffledLevels;

    EXPECT_EQ(LevelManager::ChooseTemplateNumber(*order, 101), std::optional<int>(79));
    EXPECT_EQ(&order->shuffledLevels, list);
    std::vector<int> sorted = order->shuffledLevels;
    std::sort(sorted.begin(), sorted.end());
    // The rebuilt order holds each level from 1 to levelIdBeforeLoop once, without the excluded 5
    // and 6. It therefore has 98 entries instead of 80.
    std::vector<int> expected;
    for (int i = 1; i <= 100; ++i)
        if (i != 5 && i != 6) expected.push_back(i);
    EXPECT_EQ(sorted, expected);
}

// Rebuilding draws on levels 1 to 3 without 1, so either 2 or 3 may come first. In the second
// order both levels are excluded, nothing remains to build from, and the caller gets no number.
TEST(GameFlowSelection, EmptyLoopOrderIsRebuiltOrGivesNoLevel) {
    // This test has no fixture to clear the log for it, and an old line could satisfy the checks.
    eng::Log::ClearCapture();
    auto order = Order(3, 0, {1});
    const std::optional<int> picked = LevelManager::ChooseTemplateNumber(*order, 4);
    ASSERT_TRUE(picked.has_value());
    EXPECT_TRUE(*picked == 2 || *picked == 3) << *picked;
    EXPECT_TRUE(HasError("is empty; rebuilding it"));

    auto nothing = Order(2, 0, {1, 2});
    EXPECT_EQ(LevelManager::ChooseTemplateNumber(*nothing, 9), std::nullopt);
    EXPECT_TRUE(HasError("no level left to loop over"));
}

TEST_F(GameFlowTest, ArtSetFlagsChooseTheTemplateFamily) {
    struct Case {
        int simpleTheme;  // -1: key absent (default true)
        bool type3;
        int level;
        const char* expected;
    };
    // Type 3 wins over the simple theme whichever way that is set. Without it, the simple theme
    // chooses the OP2 family and its absence the plain one.
    const std::vector<Case> cases = {
        {-1, false, 1, "Level_OP2_1(Clone)"},   {0, false, 2, "Level_2(Clone)"},
        {1, true, 3, "Level_OP3_3(Clone)"},     {0, true, 1, "Level_OP3_1(Clone)"},
        {-1, false, 31, "Level_OP2_11(Clone)"},  // past level 30: 31 mod 27 entries picks index 4, level 11
    };
    for (const Case& c : cases) {
        ResetProgress();
        // With -1 nothing is written, so the case runs on the default of an absent key.
        if (c.simpleTheme >= 0) GameBase::SetUsingSimpleTheme(c.simpleTheme == 1);
        GameBase::SetUsingSimpleThemeType3(c.type3);
        // Has to be stored before loading, since the first frame reads it to choose the level.
        GameBase::SetCurrentLevel(c.level);
        Load();
        EXPECT_EQ(LevelName(), c.expected) << "level " << c.level;
        world_.reset();
    }
}

// ---- camera placement -----------------------------------------------------------------------

TEST_F(GameFlowTest, CameraOffsetFollowsTheScreenRatio) {
    struct Case {
        int width, height;
        const char* ratioLine;
        eng::Vec3 offset;
    };
    const std::vector<Case> cases = {
        {1080, 2340, "screenRatio 1.21875", {0, 0.75f, -7}},
        {1080, 2112, "screenRatio 1.1", {0, 0.5f, -3}},
        {1080, 1920, "screenRatio 1", {0, 0.5f, -3}},
        {1100, 1936, "screenRatio 0.99", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // "screenRatio 1" is also the start of the other cases' lines above 1, so lines from
        // earlier rounds would spoil the count.
        eng::Log::ClearCapture();
        // No frame is run: the camera must already be in place when loading is done.
        Load(c.width, c.height, false);
        EXPECT_EQ(CountLines(c.ratioLine), 1) << c.width << "x" << c.height;
        const eng::Vec3 pos = eng::GameObject::Find("camPos")->transform().position();
        const eng::Vec3 authored{0, 0, -10};
        EXPECT_NEAR(pos.x - authored.x, c.offset.x, 1e-5f) << c.ratioLine;
        EXPECT_NEAR(pos.y - authored.y, c.offset.y, 1e-5f) << c.ratioLine;
        EXPECT_NEAR(pos.z - authored.z, c.offset.z, 1e-5f) << c.ratioLine;
        world_.reset();
    }
}

// ---- the road of one level ------------------------------------------------------------------

TEST_F(GameFlowTest, StartUpPreparesTheLevelBehindTheHomePopup) {
    Load();
    EXPECT_EQ(gm().currentGameState, GameState::PREPARE);
    // Preparing the first game grants outfit 1 and car skin 1, so an empty store never leaves the
    // player without a selectable one.
    EXPECT_TRUE(GameBase::IsThisSkinOwned(1));
    EXPECT_TRUE(GameBase::IsThisCarSkinOwned(1));
    ASSERT_EQ(LevelName(), "Level_OP2_1(Clone)");
    EXPECT_EQ(VisiblePopups(), Popups({"PopupHome"}));
    EXPECT_FALSE(level()->editorBox->activeSelf());

    const nlohmann::json dump = eng::StateDump::Collect();
    EXPECT_EQ(dump["state"], "PREPARE");
    EXPECT_EQ(dump["level"]["number"], 1);
    EXPECT_EQ(dump["level"]["template"], "Level_OP2_1(Clone)");
    EXPECT_EQ(dump["level"]["type"], "ESCAPE");
    EXPECT_EQ(dump["level"]["bonusMoney"], 0);
    EXPECT_EQ(dump["coins"], 0);
    // Asserted first because the next lines read element 0.
    ASSERT_EQ(dump["characters"].size(), 1u);
    EXPECT_EQ(dump["characters"][0]["state"], "LIVING");
    EXPECT_EQ(dump["characters"][0]["main"], true);
}

TEST_F(GameFlowTest, PlayEndOnceAndForcedEnd) {
    // Set before loading because analytics lines are sent on a phone only, and this test counts
    // them.
    eng::Platform::SetKind(eng::Platform::Kind::Android);
    Load();
    Tick();  // the characters' first frame
    Character* hero = level()->mainCharacter.get();
    ASSERT_TRUE(hero);
    const float startX = hero->transform().position().x;

    gm().StartGame();
    EXPECT_EQ(gm().currentGameState, GameState::PLAYING);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.15f);
    EXPECT_EQ(VisiblePopups(), Popups({"PopupInGame"}));
    EXPECT_EQ(CountLines("Analytics: level_started level_name=1 level=Level_OP2_1(Clone) "
                         "level_by_index=level-1_Level_OP2_1(Clone)"),
              1);
    // At 60 frames per second this is a third of a second, enough for a clear move to the right.
    Tick(20);
    EXPECT_GT(hero->transform().position().x, startX + 0.2f);  // walks right

    // Stopping the game, restoring the time scale and the celebration happen within the call. Only
    // the popup waits, for 2 s.
    gm().EndGame(EndGameType::WIN, false, WinType::Car);
    EXPECT_EQ(gm().currentGameState, GameState::STOP);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(*hero->endgameThread);  // the survivor celebrates
    EXPECT_FALSE(hero->allowMoving);
    // Without force, a second end is ignored once the state is STOP, so the first result stands.
    gm().EndGame(EndGameType::LOSE, false, WinType::Car);  // a late death changes nothing
    // 1.9 s and then 2.1 s after the end lie on either side of the popup's delay.
    TickSeconds(1.9f);
    EXPECT_EQ(VisiblePopups(), Popups({"PopupInGame"}));
    TickSeconds(0.2f);
    EXPECT_EQ(VisiblePopups(), Popups({"PopupEndGameWIN"}));  // the late loss shows nothing
    EXPECT_EQ(UiManager::Instance->popupEndGameWIN->winType, WinType::Car);
    EXPECT_EQ(CountLines("Analytics: level_completed"), 1);
    EXPECT_EQ(CountLines("Analytics: level_failed"), 0);

    // A forced end runs every step again, and the end popup follows 2 s later.
    gm().EndGame(EndGameType::WIN, true, WinType::Girl);
    EXPECT_EQ(CountLines("Analytics: level_completed"), 2);
    EXPECT_EQ(hero->Anim()->CurrentClipName(), "Victory");  // celebrating since the first end
    TickSeconds(2.1f);
    // The popup is listed once although it was shown twice. The new win type proves that the
    // forced end did reach it.
    EXPECT_EQ(VisiblePopups(), Popups({"PopupEndGameWIN"}));
    EXPECT_EQ(UiManager::Instance->popupEndGameWIN->winType, WinType::Girl);
    EXPECT_EQ(GameBase::CurrentLevel(), 1);  // the end popup advances it, not EndGame
}

// Keys carry over a loss; the next win opens the chest room instead of the win popup, and the
// room takes every key held.
TEST_F(GameFlowTest, ThreeKeysOpenTheChestRoomOnTheNextWin) {
    // Stored before loading, like the other progress, so that the game starts with the keys in
    // hand.
    GameBase::SetCollectedKey(3);
    Load();
    ASSERT_TRUE(UiManager::Instance->popupChestRoom);
    gm().StartGame();
    gm().EndGame(EndGameType::LOSE, false, WinType::Car);
    TickSeconds(2.1f);
    EXPECT_EQ(VisiblePopups(), Popups({"PopupEndGameLOSE"}));
    EXPECT_EQ(GameBase::CollectedKey(), 3);
    // Force is needed here because the loss has already stopped the game, and a plain end would be
    // ignored.
    gm().EndGame(EndGameType::WIN, true, WinType::Car);
    TickSeconds(2.1f);
    // The loss popup is still open, as nothing in the test closed it. The chest room is added
    // after it, and no win popup appears.
    EXPECT_EQ(VisiblePopups(), Popups({"PopupEndGameLOSE", "PopupChestRoom"}));
    EXPECT_EQ(GameBase::CollectedKey(), 0);
}

// The time scale is raised by StartGame and put back by EndGame. Leaving through the HUD calls
// neither, and PrepareGame does not touch it, so 1.15 stays until the next game ends.
TEST_F(GameFlowTest, LeavingThroughTheHudKeepsThePlayTimeScale) {
    Load();
    gm().StartGame();
    gm().currentGameState = GameState::STOP;  // the HUD's back button
    gm().PrepareGame();
    EXPECT_EQ(gm().currentGameState, GameState::PREPARE);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.15f);
    gm().StartGame();
    gm().EndGame(EndGameType::LOSE, false, WinType::Car);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(GameFlowTest, FunnelEventsAreSentOncePerDeviceOnAPhoneOnly) {
    Load();
    gm().StartGame();
    EXPECT_EQ(CountLines("Analytics:"), 0);  // a desktop sends nothing
    // The once-only flag must stay unset as well. Otherwise a start that sent nothing would use up
    // the event.
    EXPECT_FALSE(GameBase::FirstOpenLevel1());

    eng::Platform::SetKind(eng::Platform::Kind::Android);
    // Two starts give two level_started lines but one funnel line, because the first start stores
    // the flag that holds back the second.
    for (int i = 0; i < 2; ++i) {
        gm().PrepareGame();
        gm().StartGame();
    }
    EXPECT_EQ(CountLines("Analytics: first_start_level_1_funnel"), 1);
    EXPECT_EQ(CountLines("Analytics: level_started"), 2);
    EXPECT_TRUE(GameBase::FirstOpenLevel1());

    // Level 5 has a flag of its own, so its event is still sent after that of level 1 is used up.
    GameBase::SetCurrentLevel(5);
    for (int i = 0; i < 2; ++i) {
        gm().PrepareGame();
        gm().StartGame();
    }
    EXPECT_EQ(CountLines("Analytics: first_start_level_5_funnel"), 1);
    EXPECT_EQ(CountLines("first_start_level_1_funnel"), 1);
}

// ---- level loading --------------------------------------------------------------------------

TEST_F(GameFlowTest, PrepareGameReplacesTheLevel) {
    Load();
    Level* first = level();
    // Taken before the level is replaced, so that the old object can be followed until it is
    // destroyed.
    eng::Ref<eng::GameObject> old(first->gameObject());
    gm().PrepareGame();
    ASSERT_TRUE(level());
    // The old level still exists at this point, so its address cannot have been reused and the
    // comparison is meaningful.
    EXPECT_NE(level(), first);
    EXPECT_FALSE(old->activeSelf());  // hidden at once …
    TickSeconds(0.9f);
    EXPECT_TRUE(old);
    TickSeconds(0.2f);
    EXPECT_FALSE(old);  // … and destroyed a second later
}

TEST_F(GameFlowTest, DebugLevelReplacesEveryNumberedLevel) {
    // The first frame is held back because it prepares the first game, and the debug level has to
    // be in the config by then.
    Load(1080, 1920, false);
    // A copy is changed, so the config the scene loaded stays as authored.
    auto config = std::make_shared<GameConfig>(*gm().gameConfig);
    config->debugLevel =
        eng::AssetRef<eng::GameObject>(eng::Resources::LoadTemplate("Level_OP2_3"), "Level_OP2_3");
    gm().gameConfig.Reset(config, "DebugGameConfig");
    GameBase::SetCurrentLevel(2);
    Tick();
    EXPECT_EQ(LevelName(), "Level_OP2_3(Clone)");

    // Read once: a later change of the config has no effect.
    config->debugLevel =
        eng::AssetRef<eng::GameObject>(eng::Resources::LoadTemplate("Level_OP2_2"), "Level_OP2_2");
    // Level 7 would choose another template, so keeping the debug level shows that the first
    // reading is kept.
    GameBase::SetCurrentLevel(7);
    gm().PrepareGame();
    EXPECT_EQ(LevelName(), "Level_OP2_3(Clone)");
}

TEST_F(GameFlowTest, MissingLevelTemplateLeavesNoLevelAndPlayGoesOn) {
    Load();
    auto order = std::make_shared<LevelLoopingConfig>(*lm().levelLoopingConfigOP2);
    // Raising the limit above 407 makes that number count as an authored level. It is then used
    // directly as a template number, for which no template exists.
    order->levelIdBeforeLoop = 500;
    lm().levelLoopingConfigOP2.Reset(order, "TestOrder");
    GameBase::SetCurrentLevel(407);
    gm().PrepareGame();
    EXPECT_TRUE(HasError("'Level_OP2_407' for level 407 could not be loaded"));
    EXPECT_FALSE(level());
    EXPECT_EQ(gm().currentGameState, GameState::PREPARE);
    // Starting and ending a game must work without a level, so that a missing template does not
    // bring the game down.
    gm().StartGame();
    gm().EndGame(EndGameType::LOSE, false, WinType::Car);
    EXPECT_EQ(gm().currentGameState, GameState::STOP);
    Tick();
}

TEST_F(GameFlowTest, PreparePlayerSwapsTheOutfitAtTheOldPlace) {
    Load();
    Character* old = level()->mainCharacter.get();
    ASSERT_TRUE(old);
    // These three values are set on the old character so that the checks below can tell
    // carried-over values from the new outfit's own.
    old->allowMovingAtStart = false;
    old->currentMovingDirection = MovingDirection::LEFT;
    old->defaultSpeed = 3.5f;
    const eng::Vec3 oldPosition = old->transform().position();
    // Follows the old character past its removal: it is hidden at once and destroyed about a
    // second later.
    eng::Ref<eng::GameObject> oldObject(old->gameObject());

    lm().PreparePlayer(2, false);
    Character* fresh = level()->mainCharacter.get();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->gameObject()->name(), "MainCharacter_2(Clone)");
    EXPECT_EQ(fresh->gameObject()->parent(), level()->gameObject());
    EXPECT_NEAR(eng::Vec3::Distance(fresh->transform().position(), oldPosition), 0, 1e-4f);
    EXPECT_FALSE(fresh->allowMovingAtStart);
    EXPECT_EQ(fresh->currentMovingDirection, MovingDirection::LEFT);
    EXPECT_FLOAT_EQ(fresh->defaultSpeed, 3.5f);
    EXPECT_FALSE(oldObject->activeSelf());
    // Not prepared for a new game: it registers with the level on its own first frame.
    const auto& listed = level()->charactersInThisLevel;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), fresh), 0);
    Tick();
    // Exactly one entry also rules out that the character was registered twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), fresh), 1);
    TickSeconds(1.1f);
    EXPECT_FALSE(oldObject);

    // An outfit without a template keeps the character the level has.
    lm().PreparePlayer(99, true);
    EXPECT_TRUE(HasError("'MainCharacter_99' could not be loaded"));
    EXPECT_EQ(level()->mainCharacter.get(), fresh);
    EXPECT_TRUE(fresh->gameObject()->activeSelf());
}

TEST_F(GameFlowTest, PrepareCarSwapsTheModel) {
    // Stored before loading, so that the swap happens while the first game is prepared.
    GameBase::SetSelectingCarSkin(2);
    eng::Log::ClearCapture();
    Load();
    eng::GameObject* car = eng::GameObject::FindWithTag("Car");
    ASSERT_TRUE(car);
    // The new model joins the car as its last child; the old model, its first child, is hidden.
    ASSERT_GE(car->childCount(), 2u);
    // Kept for the later check that a failed swap adds no child to the car.
    const size_t children = car->childCount();
    eng::GameObject* oldModel = car->child(0);
    eng::GameObject* newModel = car->child(car->childCount() - 1);
    EXPECT_FALSE(oldModel->activeSelf());
    EXPECT_TRUE(newModel->activeSelf());
    // The place and size come from the old model, while the rotation is set to 270 degrees around
    // x.
    EXPECT_EQ(newModel->transform().localPosition(), oldModel->transform().localPosition());
    EXPECT_EQ(newModel->transform().localScale(), oldModel->transform().localScale());
    const eng::Vec3 euler = newModel->transform().localEulerAngles();
    EXPECT_NEAR(euler.x, 270, 1e-3f);
    EXPECT_NEAR(euler.y, 0, 1e-3f);
    EXPECT_NEAR(euler.z, 0, 1e-3f);
    EXPECT_EQ(CountLines("tempRotation(270.0, 0.0, 0.0)"), 1);
    // The new model is the red one of car skin 2.
    auto* body = newModel->FindChild("Art/Body")->GetComponent<eng::ShapeRenderer>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->color, eng::Color::RGB(0xE74C3C));
    // The temporary copy is looked for only after a frame, when its destruction has taken effect.
    Tick();
    EXPECT_FALSE(eng::GameObject::Find("TargetCar_2(Clone)"));  // the temporary copy is gone
    // The car plays the skin's own animations (its door opens), not the hidden model's.
    auto* target = car->GetComponent<TargetCar>();
    ASSERT_TRUE(target && target->_animator);
    // Door animations must come from the visible model, so the car's animator has to lie somewhere
    // under the new child.
    EXPECT_TRUE(target->_animator->gameObject()->IsChildOf(newModel));

    // No template: the car keeps its model. No car: nothing happens.
    lm().PrepareCar(42);
    EXPECT_TRUE(HasError("'TargetCar_42' could not be loaded"));
    EXPECT_EQ(car->childCount(), children);
    // A deactivated car is not found by its tag, so this stands for a level without one. The swap
    // must then end quietly, with neither its usual log line nor an error.
    car->SetActive(false);
    eng::Log::ClearCapture();
    lm().PrepareCar(2);
    EXPECT_EQ(CountLines("tempRotation"), 0);
    EXPECT_FALSE(HasError("PrepareCar"));
}

}  // namespace
