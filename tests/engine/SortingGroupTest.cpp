#include "engine/render/SortingGroup.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/ShapeRenderer.h"

using namespace eng;

namespace {

constexpr Color kRed = Color::RGB(0xff0000), kGreen = Color::RGB(0x00ff00), kBlue = Color::RGB(0x0000ff),
                kWhite = Color::RGB(0xffffff);

// A 200x200 headless screen, 20 px per world unit, world (0,0) at the centre.
class SortingGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        world = std::make_unique<World>(WorldOptions{200, 200, true});
        world->CreateScene("Sorting");
        auto* camObj = GameObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        camObj->AddComponent<Camera>()->orthographicSize = 5;
        module = world->GetModule<RenderModule>();
    }
    void TearDown() override { world.reset(); }

    // A figure: a group object with a body and a stripe across it, the stripe on a higher order.
    GameObject* Figure(const char* name, Vec3 at, Color body, Color stripe, int groupOrder = 0) {
        GameObject* root = GameObject::Create(name);
        root->transform().SetPosition(at);
        auto* group = root->AddComponent<SortingGroup>();
        group->sortingLayer = "Character";
        group->sortingOrder = groupOrder;
        Part(root, "Body", {0, 0, 0}, {2, 3}, body, 2);
        Part(root, "Stripe", {0, 0.5f, -0.1f}, {2.4f, 0.5f}, stripe, 3);
        return root;
    }
    static ShapeRenderer* Part(GameObject* parent, const char* name, Vec3 local, Vec2 size, Color c,
                               int order) {
        auto* g = GameObject::Create(name, parent);
        g->transform().SetLocalPosition(local);
        auto* s = g->AddComponent<ShapeRenderer>();
        s->size = size;
        s->color = c;
        s->sortingLayer = "Character";
        s->sortingOrder = order;
        return s;
    }
    std::vector<std::string> Order() {
        world->Tick(1.0f / 60);
        std::vector<std::string> names;
        for (Renderer* r : SortForDrawing(module->renderers()))
            names.push_back(r->gameObject()->parent()->name() + "/" + r->gameObject()->name());
        return names;
    }
    Color Pixel(int x, int y) {
        const std::string path =
            (std::filesystem::temp_directory_path() / "pinheist-sorting-group-test.png").string();
        std::string err;
        EXPECT_TRUE(module->Screenshot(path, &err)) << err;
        Color c;
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            c = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
            SDL_FreeSurface(s);
            SDL_FreeSurface(raw);
        }
        return c;
    }

    std::unique_ptr<World> world;
    RenderModule* module = nullptr;
};

bool Same(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
}

TEST_F(SortingGroupTest, GroupsDrawAsWholesInTheirOwnOrder) {
    using V = std::vector<std::string>;
    GameObject* a = Figure("A", {0, 0, 0}, kRed, kWhite);
    GameObject* b = Figure("B", {1, -0.6f, 0}, kBlue, kGreen);
    // Ties between groups go by creation order, never part by part.
    EXPECT_EQ(Order(), (V{"A/Body", "A/Stripe", "B/Body", "B/Stripe"}));
    // Where B's body covers A's stripe, B's body shows: world (0.5, 0.5) is screen (110, 90).
    EXPECT_TRUE(Same(Pixel(110, 90), kBlue));

    // A group's own order moves it as a whole; a nearer group (smaller z) comes later.
    a->GetComponent<SortingGroup>()->sortingOrder = 1;
    EXPECT_EQ(Order(), (V{"B/Body", "B/Stripe", "A/Body", "A/Stripe"}));
    EXPECT_TRUE(Same(Pixel(110, 90), kWhite));
    a->GetComponent<SortingGroup>()->sortingOrder = 0;
    b->transform().SetPosition({1, -0.6f, -1});
    EXPECT_EQ(Order(), (V{"A/Body", "A/Stripe", "B/Body", "B/Stripe"}));
    a->transform().SetPosition({0, 0, -2});
    EXPECT_EQ(Order(), (V{"B/Body", "B/Stripe", "A/Body", "A/Stripe"}));
    a->transform().SetPosition({0, 0, 0});
    b->transform().SetPosition({1, -0.6f, 0});

    // A renderer outside any group sorts against the groups by its own layer and order; a
    // disabled group lets its parts sort on their own again.
    GameObject* loose = GameObject::Create("Loose");
    Part(loose, "Sign", {0, 0, 0}, {1, 1}, kGreen, 1);
    EXPECT_EQ(Order(), (V{"A/Body", "A/Stripe", "B/Body", "B/Stripe", "Loose/Sign"}));
    b->GetComponent<SortingGroup>()->SetEnabled(false);
    EXPECT_EQ(Order(), (V{"A/Body", "A/Stripe", "Loose/Sign", "B/Body", "B/Stripe"}));
    b->GetComponent<SortingGroup>()->SetEnabled(true);
    loose->GetComponentInChildren<ShapeRenderer>()->sortingOrder = -1;
    EXPECT_EQ(Order(), (V{"Loose/Sign", "A/Body", "A/Stripe", "B/Body", "B/Stripe"}));
    loose->GetComponentInChildren<ShapeRenderer>()->sortingLayer = "Effects";
    EXPECT_EQ(Order(), (V{"A/Body", "A/Stripe", "B/Body", "B/Stripe", "Loose/Sign"}));
}

TEST_F(SortingGroupTest, NestedGroupsAndCopiesKeepTheirPlace) {
    using V = std::vector<std::string>;
    GameObject* a = Figure("A", {0, 0, 0}, kRed, kWhite);
    // An inner group (a prop held by A) is one unit among A's parts, by its own order.
    GameObject* prop = GameObject::Create("Prop", a);
    auto* inner = prop->AddComponent<SortingGroup>();
    inner->sortingLayer = "Character";
    inner->sortingOrder = 2;
    Part(prop, "Handle", {0, 0, 0}, {0.2f, 1}, kGreen, 9);
    Part(prop, "Tip", {0, 0.5f, 0}, {0.3f, 0.3f}, kBlue, -9);
    EXPECT_EQ(Order(), (V{"A/Body", "Prop/Tip", "Prop/Handle", "A/Stripe"}));
    // A copy of the figure is a group of its own, after the original.
    GameObject* copy = Instantiate(a, nullptr);
    copy->SetName("C");
    const V order = Order();
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(V(order.begin(), order.begin() + 4), (V{"A/Body", "Prop/Tip", "Prop/Handle", "A/Stripe"}));
    EXPECT_EQ(V(order.begin() + 4, order.end()), (V{"C/Body", "Prop/Tip", "Prop/Handle", "C/Stripe"}));
}

}  // namespace
