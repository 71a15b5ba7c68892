// The play camera on phones of every portrait shape: the whole width of the level (its side
// walls and everything between them) stays on screen from 3:4 tablets to 9:21 phones, while the
// tall-phone and 16:9 offsets of the camera group still apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "gameplay/Character.h"
#include "tests/support/FreshState.h"

namespace {

// Each case runs in a world of its own with that screen size. Two ticks pass before anything is
// read, so the camera group and the fitted view are those of a running level.
TEST(CameraFitTest, TheWholeLevelWidthIsVisibleOnEveryPortraitShapeWithTheOffsetsKept) {
    struct Case {
        const char* what;
        int width, height;
        // The ratios noted below are height / width divided by 16 / 9. For 1080x2000 that is 1.852
        // / 1.778 = 1.04, and for 1080x2160 it is 2 / 1.778 = 1.125.
        float offsetY, offsetZ;  // of the camera group, over its authored place
    } cases[] = {
        {"3:4 tablet", 1536, 2048, 0, 0},  {"2:3", 1080, 1620, 0, 0},
        {"16:9", 1080, 1920, 0.5f, -3},    {"between 16:9 and 18:9", 1080, 2000, 0.5f, -3},  // ratio 1.04
        {"18:9", 1080, 2160, 0.75f, -7},  // ratio 1.125 > 1.1
        {"19.5:9", 1170, 2532, 0.75f, -7}, {"20:9", 1080, 2400, 0.75f, -7},
        {"9:21", 1080, 2520, 0.75f, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ResetStoreAndCaches();
        eng::World world({c.width, c.height, true});
        ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
        world.Tick(1.0f / 60);
        world.Tick(1.0f / 60);
        GameManager* gm = GameManager::Instance.get();
        ASSERT_TRUE(gm && gm->mainCameraGroup && gm->gameConfig);
        const eng::Vec3 group = gm->mainCameraGroup->transform().position();
        EXPECT_NEAR(group.y, c.offsetY, 1e-4f);
        // The group's authored depth is -10, so an offset of -7 is expected at -17.
        EXPECT_NEAR(group.z, -10 + c.offsetZ, 1e-4f);

        eng::Camera* camera = eng::Camera::main();
        ASSERT_NE(camera, nullptr);
        const eng::Rect view = camera->WorldViewRect();
        Level* level = LevelManager::Instance->currentLevel.get();
        ASSERT_NE(level, nullptr);
        // Starting from the opposite extremes lets the first collider set both ends. lowest() is
        // needed because min() of a float is the smallest positive value. With no colliders minX
        // stays above maxX, which the assertion after the loop catches.
        float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
        for (eng::Collider2D* collider : level->gameObject()->GetComponentsInChildren<eng::Collider2D>()) {
            const eng::Rect b = collider->Bounds();
            minX = std::min(minX, b.x);
            maxX = std::max(maxX, b.x + b.w);
        }
        ASSERT_LT(minX, maxX);
        // The view may be wider than the level but not narrower; 1e-3 absorbs rounding.
        EXPECT_LE(view.x, minX + 1e-3f) << "the left wall is cut off";
        EXPECT_GE(view.x + view.w, maxX - 1e-3f) << "the right wall is cut off";
        Character* robber = level->mainCharacter.get();
        ASSERT_NE(robber, nullptr);
        EXPECT_TRUE(view.Contains({robber->transform().position().x, robber->transform().position().y}));
    }
    testsupport::ResetStoreAndCaches();
}

TEST(CameraFitTest, FittedSizeGrowsWithTheRatioAboveNineBySixteenOnly) {
    struct Case {
        int width, height;
        // Expected size from an authored 8.4. At 1080x2400 the ratio is 2.222 / 1.778 = 1.25, so
        // 8.4 becomes 10.5. The 1536x2048 tablet is below 16:9 and keeps 8.4 instead of shrinking.
        float size;
    } cases[] = {{1080, 1920, 8.4f},
                 {1536, 2048, 8.4f},
                 {1080, 2400, 10.5f},
                 {900, 2100, 8.4f * 2100 * 9 / (900 * 16)}};
    for (const Case& c : cases)
        EXPECT_NEAR(GameManager::FittedOrthographicSize(8.4f, c.width, c.height), c.size, 1e-4f)
            << c.width << "x" << c.height;
    // Zero dimensions have no usable ratio, so the size must come back unchanged.
    EXPECT_FLOAT_EQ(GameManager::FittedOrthographicSize(8.4f, 0, 0), 8.4f) << "no screen: as authored";
}

}  // namespace
