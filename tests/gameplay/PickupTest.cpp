// Money bundles and keys lying in a level, taken by characters running into them.
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <memory>
#include <string>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "gameplay/Character.h"
#include "gameplay/Key.h"
#include "gameplay/Money.h"
#include "gameplay/PickupContact.h"

namespace {

// The gameplay scene in play, with an empty level of the test's own as the current level.
class PickupTest : public PlayingLevelTest {
protected:
    // Game seconds while playing (time scale 1.15).
    void GameSeconds(float s) {
        Step(static_cast<int>(s / (kFrame * GameManager::kPlayingTimeScale) + 0.5f));
    }

    eng::GameObject* Spawn(const std::string& templateName, eng::Vec3 at) {
        auto tpl = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(tpl) << templateName;
        eng::GameObject* obj = eng::Instantiate(tpl.get(), root_);
        obj->transform().SetPosition(at);
        return obj;
    }
    // A character body that hangs still where it is put. Its bat prop is the Character's
    // `baseballBat` (a child named "Prop"); `decoy` adds a shown child named "baseballBat" that is
    // not the character's bat, so only the field decides.
    eng::GameObject* AddBody(const std::string& tag, eng::Vec3 at, bool withBat = false, bool decoy = false) {
        eng::GameObject* obj = eng::GameObject::Create("Body_" + tag, root_);
        obj->SetTag(tag);
        obj->transform().SetPosition(at);
        obj->AddComponent<eng::Rigidbody2D>()->gravityScale = 0;
        obj->AddComponent<eng::BoxCollider2D>()->size = {0.6f, 1.2f};
        // Switched off: a bare body with the character's fields, without its behaviour.
        Character* character = obj->AddComponent<Character>();
        character->SetEnabled(false);
        eng::GameObject* bat = eng::GameObject::Create("Prop", obj);
        bat->SetActive(withBat);
        character->baseballBat = bat;
        if (decoy) eng::GameObject::Create("baseballBat", obj);
        return obj;
    }
};

TEST_F(PickupTest, MoneyShowsItsAmountAddsItOnceAndItsLabelFloatsAwayAfterOneAndAHalfSeconds) {
    eng::GameObject* money = Spawn("Money", {0, 0, 0});
    money->GetComponent<Money>()->moneyAmount = 25;
    Step(1);
    eng::TextRenderer* label = money->GetComponent<Money>()->valueText.get();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->gameObject()->activeSelf()) << "hidden until collected";
    const float labelY = label->transform().position().y;

    AddBody("Player", {0, 0, 0});
    Step(3);
    EXPECT_FALSE(money->activeSelf());
    EXPECT_EQ(level_->bonusMoney, 25);
    EXPECT_EQ(label->text, "+25");
    eng::Ref<eng::GameObject> labelObj = label->gameObject();
    EXPECT_EQ(labelObj->parent(), root_) << "the label leaves the bundle";
    EXPECT_TRUE(labelObj->activeInHierarchy());

    // A second character in the same spot finds nothing left.
    AddBody("PlayerMate", {0, 0, 0});
    Step(3);
    EXPECT_EQ(level_->bonusMoney, 25);

    GameSeconds(0.5f);
    EXPECT_NEAR(labelObj->transform().position().y, labelY + Money::kLabelRise, 1e-3f);
    GameSeconds(0.8f);
    EXPECT_TRUE(labelObj) << "still there 1.3 s after the pickup";
    GameSeconds(0.4f);
    EXPECT_FALSE(labelObj) << "gone 1.5 s after the pickup";
}

TEST_F(PickupTest, OnlyCharactersWithoutABatTakePickupsWhileTheGameIsPlayed) {
    struct Case {
        const char* what;
        const char* tag;
        bool bat;
        GameState state;
        bool taken;
        bool decoy = false;
    } cases[] = {
        {"main character", "Player", false, GameState::PLAYING, true},
        {"companion", "PlayerMate", false, GameState::PLAYING, true},
        {"police officer", "Police", false, GameState::PLAYING, false},
        {"character carrying a bat", "Player", true, GameState::PLAYING, false},
        {"character whose bat is hidden beside a shown child named baseballBat", "Player", false,
         GameState::PLAYING, true, true},
        {"character after the level ended", "Player", false, GameState::STOP, false},
        {"character before play", "PlayerMate", false, GameState::PREPARE, false},
    };
    int levelNumber = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameBase::SetCurrentLevel(++levelNumber);
        const int keysBefore = GameBase::CollectedKey();
        const int moneyBefore = level_->bonusMoney;
        eng::GameObject* money = Spawn("Money", {0, 0, 0});
        eng::GameObject* key = Spawn("Key", {3, 0, 0});
        Step(1);
        GameManager::Instance->currentGameState = c.state;
        eng::GameObject* a = AddBody(c.tag, {0, 0, 0}, c.bat, c.decoy);
        eng::GameObject* b = AddBody(c.tag, {3, 0, 0}, c.bat, c.decoy);
        Step(3);
        EXPECT_EQ(money->activeSelf(), !c.taken);
        EXPECT_EQ(key->activeSelf(), !c.taken);
        EXPECT_EQ(level_->bonusMoney - moneyBefore, c.taken ? 10 : 0);
        EXPECT_EQ(GameBase::CollectedKey() - keysBefore, c.taken ? 1 : 0);
        EXPECT_EQ(GameBase::IsTheKeyCollectedInThisLevel(levelNumber), c.taken);
        GameManager::Instance->currentGameState = GameState::PLAYING;
        for (eng::GameObject* o : {money, key, a, b})
            eng::DestroyImmediate(o);
    }
}

TEST_F(PickupTest, AKeyIsTakenOncePerLevelNumberAndStoredAtOnce) {
    GameBase::SetCurrentLevel(4);
    GameBase::SetCollectedKey(2);
    ASSERT_FALSE(GameBase::ShowKeyPanelOnInGame());
    eng::GameObject* key = Spawn("Key", {0, 0, 0});
    EXPECT_TRUE(GameBase::ShowKeyPanelOnInGame()) << "a level with a key turns the key panel on";
    Step(1);
    eng::GameObject* floating = key->GetComponent<Key>()->floatingObject.get();
    ASSERT_NE(floating, nullptr);
    EXPECT_FALSE(floating->activeSelf());
    EXPECT_TRUE(key->activeSelf());

    AddBody("Player", {0, 0, 0});
    Step(3);
    EXPECT_FALSE(key->activeSelf());
    // Stored at once: losing the level afterwards takes nothing back.
    GameManager::Instance->EndGame(EndGameType::LOSE, false, WinType::Car);
    EXPECT_EQ(GameBase::CollectedKey(), 3);
    EXPECT_TRUE(GameBase::IsTheKeyCollectedInThisLevel(4));

    // Replaying level 4: the key is gone on its first frame, the panel stays on.
    GameManager::Instance->currentGameState = GameState::PLAYING;
    eng::GameObject* replayed = Spawn("Key", {5, 0, 0});
    Step(1);
    EXPECT_FALSE(replayed->activeSelf());
    EXPECT_TRUE(GameBase::ShowKeyPanelOnInGame());

    // A character already standing on it before its first frame does not take it either.
    eng::GameObject* early = Spawn("Key", {-3, 0, 0});
    AddBody("PlayerMate", {-3, 0, 0});
    world_->Tick(0.03f);  // a physics step comes before the key's first frame
    Step(2);
    EXPECT_FALSE(early->activeSelf());
    EXPECT_EQ(GameBase::CollectedKey(), 3);

    // The key of another level number is there to take.
    GameBase::SetCurrentLevel(5);
    eng::GameObject* next = Spawn("Key", {-6, 0, 0});
    Step(1);
    EXPECT_TRUE(next->activeSelf());
}

}  // namespace
