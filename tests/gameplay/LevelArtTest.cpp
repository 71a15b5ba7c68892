// The art sets' frames dress a level's geometry by role, and the kill zone's art moves.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/render/ShapeRenderer.h"
#include "gameplay/LevelArt.h"
#include "tests/support/FreshState.h"
#include "tools/artsets/ArtSets.h"

namespace {

// One frame at 60 frames per second; Step ticks the world by this much, so ten steps are about
// 0.17 s.
constexpr float kFrame = 1.0f / 60.0f;

// Gives each test a world of its own between two resets of the store and caches. In TearDown the
// world goes first, so its objects are destroyed before the caches behind them are cleared.
class LevelArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetStoreAndCaches();
        world_ = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world_.reset();
        testsupport::ResetStoreAndCaches();
    }

    // A block of the level: on the Ground layer, or a plain drawing.
    eng::GameObject* Block(eng::GameObject* parent, const std::string& name, const std::string& colour,
                           eng::Vec2 size, bool ground = true) {
        eng::GameObject* g = eng::GameObject::Create(name, parent);
        if (ground) g->SetLayer(eng::Layers::NameToLayer("Ground"));
        auto* s = g->AddComponent<eng::ShapeRenderer>();
        s->shape = eng::Shape::RoundedRect;
        s->size = size;
        s->color = Parse(colour);
        s->sortingOrder = 1;
        return g;
    }
    // Expects a leading '#' and six hex digits: substr(1, 6) drops the '#', and "#8AB17D" becomes
    // 0x8AB17D. Text that does not start with a hex digit after the '#' makes stoul throw, which
    // fails the test.
    static eng::Color Parse(const std::string& hex) {
        return eng::Color::RGB(static_cast<uint32_t>(std::stoul(hex.substr(1, 6), nullptr, 16)));
    }
    // A template that cannot be loaded records a failure and yields null, but does not stop the
    // test. Callers therefore assert on the result before they use it.
    eng::GameObject* Instance(const std::string& templateName, eng::GameObject* parent) {
        std::shared_ptr<eng::GameObject> t = eng::Resources::LoadTemplate(templateName);
        EXPECT_TRUE(t) << templateName;
        return t ? eng::Instantiate(t.get(), parent) : nullptr;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }

    // Shapes drawn by a block's decoration (none when it has none), checking it adds no collider.
    static int DecorShapes(eng::GameObject* block, std::set<uint32_t>* colours = nullptr) {
        eng::GameObject* decor = block->FindChild("Decor");
        if (!decor) return 0;
        EXPECT_TRUE(decor->GetComponentsInChildren<eng::Collider2D>(true).empty()) << block->name();
        int count = 0;
        for (eng::ShapeRenderer* s : decor->GetComponentsInChildren<eng::ShapeRenderer>(true)) {
            ++count;
            // Packs the colour as 0xRRGGBB, leaving alpha out. Adding 0.5 rounds to the nearest
            // step, because the cast truncates: a channel stored as 137.9999 / 255 still gives 138
            // and not 137.
            if (colours)
                colours->insert((static_cast<uint32_t>(s->color.r * 255 + 0.5f) << 16) |
                                (static_cast<uint32_t>(s->color.g * 255 + 0.5f) << 8) |
                                static_cast<uint32_t>(s->color.b * 255 + 0.5f));
        }
        return count;
    }

    std::unique_ptr<eng::World> world_;
};

// One art set under test: the frame template to instantiate, the prefix its palette is looked up
// by, and the theme its decor must report.
struct SetCase {
    std::string frame;
    std::string prefix;
    ArtTheme theme;
};

// The set's colour for a default-palette colour.
std::string SetColour(const std::string& prefix, const std::string& defaultColour) {
    // The first palette entry that matches under the matching prefix wins. An unlisted prefix, or
    // a colour the palette does not replace, falls through to the default colour unchanged.
    for (const auto& set : artsets::GeneratedSets())
        if (set.prefix == prefix)
            for (const auto& [from, to] : set.palette)
                if (from == defaultColour) return to;
    return defaultColour;  // the default set
}

}  // namespace

TEST_F(LevelArtTest, EachSetsFrameDressesEveryRoleOfASampleLevelAndLeavesOtherColoursAlone) {
    const std::vector<SetCase> sets = {{"Level_OP2_Frame", "Level_OP2_", ArtTheme::Town},
                                       {"Level_Frame", "Level_", ArtTheme::Canyon},
                                       {"Level_OP3_Frame", "Level_OP3_", ArtTheme::Vault}};
    // Collects the floor's decoration colours, one set per theme in the order of the table, for
    // the comparison after the loop.
    std::vector<std::set<uint32_t>> groundLooks;
    for (const SetCase& c : sets) {
        SCOPED_TRACE(c.frame);
        eng::GameObject* level = eng::GameObject::Create("Level");
        eng::GameObject* frame = Instance(c.frame, level);
        ASSERT_TRUE(frame);
        auto* decor = frame->GetComponent<LevelDecor>();
        ASSERT_TRUE(decor);
        // The theme comes with the frame template; nothing in the test sets it.
        EXPECT_EQ(decor->theme, c.theme);
        // The frame keys off exactly the colours the generator writes into this set's levels.
        EXPECT_EQ(decor->RoleOf(Parse(SetColour(c.prefix, "#8AB17D"))), BlockRole::Ground);
        EXPECT_EQ(decor->RoleOf(Parse(SetColour(c.prefix, "#6C8EAD"))), BlockRole::Wall);
        EXPECT_EQ(decor->RoleOf(Parse(SetColour(c.prefix, "#C9A77C"))), BlockRole::Ledge);
        EXPECT_EQ(decor->RoleOf(Parse(SetColour(c.prefix, "#E07A5F"))), BlockRole::Danger);

        // The blocks are created after the frame, so the dressing checked below has to happen
        // during the two frames of Step. Colours go through SetColour because the frame recognises
        // its own set's palette.
        eng::GameObject* floor = Block(level, "Floor", SetColour(c.prefix, "#8AB17D"), {7.3f, 0.6f});
        eng::GameObject* wall = Block(level, "Wall", SetColour(c.prefix, "#6C8EAD"), {0.4f, 4});
        eng::GameObject* ledge = Block(level, "Ledge", SetColour(c.prefix, "#C9A77C"), {3, 0.3f});
        // Same colour and role as the ledge, but taller than wide (0.3 by 2.4), which selects the
        // upright plank layout checked below.
        eng::GameObject* gate = Block(level, "Gate", SetColour(c.prefix, "#C9A77C"), {0.3f, 2.4f});
        // Not on the Ground layer, yet still expected to be dressed: the danger colour on a plain
        // drawing is enough.
        eng::GameObject* pit = Block(level, "SpikePit", SetColour(c.prefix, "#E07A5F"), {2, 0.5f}, false);
        // On the Ground layer but in a colour that has no role, so the layer alone must not earn
        // it a decoration.
        eng::GameObject* odd = Block(level, "Odd", "#123456", {2, 0.5f});
        eng::GameObject* stray = Block(level, "Stray", SetColour(c.prefix, "#8AB17D"), {1, 1}, false);
        stray->AddComponent<eng::ShapeRenderer>();  // not a plain drawing: two renderers
        eng::GameObject* zone = Instance("KillZone", level);
        ASSERT_TRUE(zone);
        Step(2);

        // The counts are lower bounds, so the art may gain shapes without breaking the test. The
        // set keeps distinct colours, however many shapes share one.
        std::set<uint32_t> groundColours;
        EXPECT_GT(DecorShapes(floor, &groundColours), 5);
        groundLooks.push_back(groundColours);
        // The last two blocks belong to the frame template itself, so the frame must dress its own
        // side walls as well as the level's blocks.
        for (eng::GameObject* dressed :
             {wall, ledge, gate, pit, frame->FindChild("WallLeft"), frame->FindChild("WallRight/Cover")})
            EXPECT_GT(DecorShapes(dressed), 3) << dressed->name();
        EXPECT_TRUE(gate->FindChild("Decor/Along")) << "planks of an upright ledge run along it";
        EXPECT_EQ(DecorShapes(odd), 0);
        EXPECT_EQ(DecorShapes(stray), 0);
        EXPECT_FALSE(frame->FindChild("Background")->FindChild("Decor"));

        auto* hazard = zone->GetComponent<HazardArt>();
        ASSERT_TRUE(hazard);
        // The test never sets the zone's look, so a match shows that it was taken from the theme
        // of the level around it.
        EXPECT_EQ(hazard->look, LevelDecor::LookOf(c.theme));
        EXPECT_TRUE(zone->FindChild("Art"));

        // Decorating twice adds nothing.
        decor->Decorate();
        // The one child is "Decor"; a second decoration would make the count 2.
        EXPECT_EQ(floor->childCount(), 1u);
        // Clears the level before the next set, so the next frame finds just its own blocks.
        eng::DestroyImmediate(level);
    }
    // Three different worlds: no two themes dress the ground in the same colours.
    ASSERT_EQ(groundLooks.size(), 3u);
    // Whole sets are compared, so two themes may share some colours as long as they do not share
    // all of them.
    EXPECT_NE(groundLooks[0], groundLooks[1]);
    EXPECT_NE(groundLooks[1], groundLooks[2]);
    EXPECT_NE(groundLooks[0], groundLooks[2]);
    for (const auto& line : eng::Log::Captured())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

TEST_F(LevelArtTest, RolesAreReadFromOpaqueExactFillsOnly) {
    // Built directly, without a game object or template, so RoleOf works on the colours a new
    // component starts with.
    LevelDecor decor;
    // A fill must match a role colour closely and be opaque. 0x8AB17E differs from the ground
    // colour by a single blue step, 1/255 or about 0.004, so any tolerance in the match has to be
    // smaller than that.
    const std::vector<std::pair<eng::Color, BlockRole>> cases = {
        {eng::Color::RGB(0x8AB17D), BlockRole::Ground},       {eng::Color::RGB(0x6C8EAD), BlockRole::Wall},
        {eng::Color::RGB(0xC9A77C), BlockRole::Ledge},        {eng::Color::RGB(0xE07A5F), BlockRole::Danger},
        {eng::Color::RGB(0x8AB17E), BlockRole::None},        // one step off
        {eng::Color::RGB(0x8AB17D, 0.5f), BlockRole::None},  // see-through
        {eng::Color::RGB(0xFF00FF, 0.125f), BlockRole::None},
    };
    for (const auto& [colour, role] : cases)
        EXPECT_EQ(decor.RoleOf(colour), role)
            << colour.r << "," << colour.g << "," << colour.b << "," << colour.a;
}

TEST_F(LevelArtTest, KillZoneArtTakesTheSizeTheLevelGivesAndKeepsMoving) {
    for (HazardLook look : {HazardLook::Spikes, HazardLook::Lava, HazardLook::Acid}) {
        SCOPED_TRACE(ToString(look));
        eng::GameObject* zone = Instance("KillZone", nullptr);
        ASSERT_TRUE(zone);
        // Size and look are set before the first frame, because the art is expected to be built
        // from them during Step(1).
        zone->GetComponent<eng::ShapeRenderer>()->size = {3.2f, 0.4f};
        zone->GetComponent<HazardArt>()->look = look;
        Step(1);
        eng::GameObject* art = zone->FindChild("Art");
        ASSERT_TRUE(art);
        // The first child is taken as the backing shape, which must fill the zone exactly. The
        // child order in the art therefore matters to this test.
        auto* back = art->child(0)->GetComponent<eng::ShapeRenderer>();
        EXPECT_FLOAT_EQ(back->size.x, 3.2f);
        EXPECT_FLOAT_EQ(back->size.y, 0.4f);
        EXPECT_TRUE(art->GetComponentsInChildren<eng::Collider2D>(true).empty());

        // Something in it changes from frame to frame: a bubble, a wave or the glow.
        auto snapshot = [&] {
            // Flattens x, y and alpha of each shape into one list, three floats per shape. A shape
            // added or removed changes the length and so counts as a change too.
            std::vector<float> v;
            for (auto* s : art->GetComponentsInChildren<eng::ShapeRenderer>())
                v.insert(v.end(),
                         {s->transform().localPosition().x, s->transform().localPosition().y, s->color.a});
            return v;
        };
        const std::vector<float> before = snapshot();
        // Ten frames are about 0.17 s, so the motion has to show within that time.
        Step(10);
        EXPECT_NE(snapshot(), before);
        eng::DestroyImmediate(zone);
    }
}
