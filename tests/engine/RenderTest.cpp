/*
 * Tests the 2D render stack from outside: a test builds a small world, has the render module write
 * it to a PNG, loads that file back and checks single pixels against expected colours. The shared
 * fixture fixes screen size and camera, so each expected pixel can be worked out by hand from a
 * world position. Other tests skip the picture and check numbers directly: text measurement,
 * triangulated area, camera mapping, particle state and trail points. Asset loading is tried
 * against a temporary content folder, and a last test repeats the screenshot with a windowed
 * world.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/OverlayContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteLoader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TrailRenderer.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A screen-space renderer: one rectangle in screen pixels, drawn after the world.
class RenderTestScreenBox : public Renderer {
    ENG_COMPONENT(RenderTestScreenBox)
    Rect box;
    bool ScreenSpace() const override { return true; }
    void Draw(DrawList& list, const RenderContext&) override { list.FillRect(box, color); }
};

// Writes one label through the overlay hook.
class RenderTestLabel : public Component {
    ENG_COMPONENT(RenderTestLabel)
    Vec2 at;
    std::string text = "HH";
    void OnOverlay(OverlayContext& o) override {
        // The anchor makes `at` the middle of the text on both axes, which is what lets the text
        // test compare the centre of the drawn pixels with this point. The 40 is the text height
        // in screen pixels.
        o.Label(at, text, 40, Color::White(), TextAnchor::MiddleCenter);
    }
};

// Reads a picture back from disk and owns the pixels until the end of the scope. A file that
// cannot be loaded leaves `s` null, so tests assert on `s` before they call At.
struct Image {
    SDL_Surface* s = nullptr;
    explicit Image(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            // Converting to RGBA32 fixes the byte order as r, g, b, a on every platform, so At can
            // index bytes without looking at the format the PNG was loaded in.
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Image() {
        if (s) SDL_FreeSurface(s);
    }
    // Coordinates count from the top left, with y going down, and are not range-checked: the
    // caller must stay inside the width and height.
    Color At(int x, int y) const {
        // Rows are stepped by pitch, not by width * 4, because SDL may pad the end of a row.
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

::testing::AssertionResult Near(Color got, Color want, float tol = 0.04f) {
    if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol &&
        std::fabs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// The folder is created on demand, and create_directories accepts one that already exists. The
// name is the whole key, so two tests using the same name would write the same file.
std::string ShotPath(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / "pinheist-render-test";
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// Not black on purpose of the checks: its channels are about 0.06, 0.13 and 0.19, so a picture
// left all black fails Near even with the tolerance.
constexpr Color kBackground = Color::RGB(0x102030);
constexpr Color kRed = Color::RGB(0xff0000), kGreen = Color::RGB(0x00ff00), kBlue = Color::RGB(0x0000ff);

// A 200x400 headless screen and a camera at the origin showing 10 units of height: 40 px per unit,
// world (0,0) at screen (100,200).
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        // The third option makes the world headless, so the pixel tests need no window.
        world = std::make_unique<World>(WorldOptions{200, 400, true});
        // The scene comes before the first GameObject::Create, so the camera and all later objects
        // have a scene to live in.
        world->CreateScene("Render");
        auto* camObj = GameObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        // The camera looks along +z from z = -10, so an object with a smaller z is nearer to it.
        // The depth test relies on this.
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->backgroundColor = kBackground;
        module = world->GetModule<RenderModule>();
        // A fatal failure in SetUp makes the test framework skip the test body, so tests can use
        // `module` without checking it again.
        ASSERT_NE(module, nullptr);
    }
    // Ends the world before the next test builds its own. `cam` and `module` are plain pointers
    // that own nothing, so they must not be used after this.
    void TearDown() override { world.reset(); }

    // The parameter type is written eng::Shape because the method has the same name and hides the
    // enum inside the class. Shape::Circle still works in the tests, since a name before :: is
    // looked up among types and namespaces only. The renderer is returned so that a test can set
    // its layer, order or points afterwards.
    ShapeRenderer* Shape(const char* name, eng::Shape kind, Vec3 pos, Vec2 size, Color c) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition(pos);
        auto* s = g->AddComponent<ShapeRenderer>();
        s->shape = kind;
        s->size = size;
        s->color = c;
        return s;
    }
    std::string Shot(const std::string& name) {
        std::string path = ShotPath(name), err;
        // EXPECT is used because ASSERT can only appear in a function returning void. The test
        // goes on after a failure here, and the null check on the loaded image then stops it.
        EXPECT_TRUE(module->Screenshot(path, &err)) << err;
        return path;
    }

    std::unique_ptr<World> world;
    Camera* cam = nullptr;
    RenderModule* module = nullptr;
};

TEST_F(RenderTest, ScreenshotPlacesAndSortsWhatTheCameraSees) {
    // Circle: world (-1, 2) → screen (60, 120), radius 30 px.
    Shape("circle", Shape::Circle, {-1, 2, 0}, {1.5f, 1.5f}, kRed);
    // Overlap decided by sortingOrder: the sprite is created first but has the higher order.
    auto* sprObj = GameObject::Create("sprite");
    sprObj->transform().SetPosition({1.5f, 2, 0});
    auto* spr = sprObj->AddComponent<SpriteRenderer>();
    // 40 pixels at 40 pixels per unit make a sprite one unit wide. At (1.5, 2) it covers screen x
    // 140 to 180.
    spr->sprite = AssetRef<Sprite>(MakeSolidSprite(40, 40, kBlue, 40));
    spr->sortingOrder = 1;
    // Two units wide around x = 1, so it covers screen x 100 to 180: alone at pixel 110, shared
    // with the sprite at 150. It is created after the sprite, so drawing in creation order would
    // put green on top.
    Shape("rect", Shape::Rect, {1, 2, 0}, {2, 1}, kGreen);
    // Overlap decided by layer: "Foreground" beats "Default" whatever the order.
    Shape("low", Shape::Rect, {-1, -1, 0}, {1, 1}, kRed)->sortingLayer = "Foreground";
    // The two squares span screen x 40 to 80 and 60 to 100, so pixel 70 belongs to both. Order 50
    // would win if the layer were not compared first.
    Shape("high", Shape::Rect, {-0.5f, -1, 0}, {1, 1}, kGreen)->sortingOrder = 50;
    // Overlap decided by depth: the nearer (smaller z) one is drawn last.
    Shape("near", Shape::Rect, {1, -1, -1}, {1, 1}, kBlue);
    // These squares overlap between screen x 140 and 160. The far one is created last, so only
    // sorting by depth leaves blue at pixel 150.
    Shape("far", Shape::Rect, {1.5f, -1, 1}, {1, 1}, kRed);
    // Screen space draws over the world.
    auto* box = GameObject::Create("ui")->AddComponent<RenderTestScreenBox>();
    box->box = {150, 350, 40, 40};
    box->color = kGreen;
    // Covers screen x from 160 to the right edge and y from 320 to 400. It shares (170, 370) with
    // the screen-space box, while (165, 330) lies above the box and must stay red.
    Shape("underUi", Shape::Rect, {2.5f, -4, 0}, {2, 2}, kRed);

    Image img(Shot("scene"));
    ASSERT_NE(img.s, nullptr);
    ASSERT_EQ(img.s->w, 200);
    ASSERT_EQ(img.s->h, 400);
    EXPECT_TRUE(Near(img.At(2, 2), kBackground));
    EXPECT_TRUE(Near(img.At(60, 120), kRed));       // circle centre
    EXPECT_TRUE(Near(img.At(60 + 26, 120), kRed));  // inside its edge
    EXPECT_TRUE(Near(img.At(60 + 34, 120), kBackground));
    // 23 pixels along both axes is about 32.5 from the centre, beyond the radius of 30 but still
    // inside the 60-pixel square. A circle drawn as its bounding box would fail here.
    EXPECT_TRUE(Near(img.At(60 + 23, 120 + 23), kBackground));  // outside the circle, inside its box
    EXPECT_TRUE(Near(img.At(110, 120), kGreen));                // rect alone
    EXPECT_TRUE(Near(img.At(150, 120), kBlue));   // rect and sprite: the sprite's higher order wins
    EXPECT_TRUE(Near(img.At(70, 240), kRed));     // Foreground over Default
    EXPECT_TRUE(Near(img.At(150, 240), kBlue));   // near over far
    EXPECT_TRUE(Near(img.At(170, 370), kGreen));  // screen space over world
    EXPECT_TRUE(Near(img.At(165, 330), kRed));
}

TEST_F(RenderTest, ScreenshotFollowsTheScreenSize) {
    Shape("dot", Shape::Circle, {0, 0, 0}, {1, 1}, kRed);
    // Called after the objects exist, to show that the camera scale and the output size are both
    // taken from the current screen, not from the size the world began with.
    world->SetScreenSize(300, 150);  // 15 px per unit, world (0,0) at (150,75)
    Image img(Shot("resized"));
    ASSERT_NE(img.s, nullptr);
    EXPECT_EQ(img.s->w, 300);
    EXPECT_EQ(img.s->h, 150);
    EXPECT_TRUE(Near(img.At(150, 75), kRed));
    // The circle's radius is now 7.5 pixels, so 10 pixels above its centre is background. At the
    // old scale of 40 pixels per unit the radius would be 20 and this pixel would be red.
    EXPECT_TRUE(Near(img.At(150, 65), kBackground));
}

TEST_F(RenderTest, TextIsAnchoredAndMeasured) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    Vec2 one = MeasureText(font, 40, "HH"), wide = MeasureText(font, 40, "HHHH"),
         two = MeasureText(font, 40, "HH\nHH");
    EXPECT_GT(one.x, 40);
    // Twice as many letters must be about twice as wide; the slack of 2 pixels leaves room for
    // rounding and spacing.
    EXPECT_NEAR(wide.x, 2 * one.x, 2);
    EXPECT_NEAR(two.x, one.x, 0.5f);
    // A line break adds a line of height without adding width: the block is as wide as its widest
    // line.
    EXPECT_GT(two.y, 1.8f * one.y);
    // Measuring without a font is allowed and gives a zero size.
    EXPECT_EQ(MeasureText(nullptr, 40, "HH"), Vec2{});

    GameObject::Create("label")->AddComponent<RenderTestLabel>()->at = {100, 100};
    auto* worldText = GameObject::Create("worldText")->AddComponent<TextRenderer>();
    worldText->transform().SetPosition({0, -3, 0});  // screen (100, 320)
    worldText->text = "HH";
    worldText->fontSize = 1;  // 40 px
    worldText->color = kRed;

    Image img(Shot("text"));
    ASSERT_NE(img.s, nullptr);
    // The ink of each text is centred on its anchor point.
    auto centroid = [&](int y0, int y1, auto isInk) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.s->w; ++x)
                if (isInk(img.At(x, y))) sx += x, sy += y, ++n;
        // The divisor is at least 1, so a band without ink gives 0 instead of dividing by zero.
        // The checks on the count then report the missing text.
        return std::make_tuple(n, sx / std::max(1, n), sy / std::max(1, n));
    };
    // White ink is bright in red and green, while the red text is bright in red only. Faint edge
    // pixels pass neither test, which trims a glyph evenly and hardly moves its centre.
    auto [n1, x1, y1] = centroid(50, 150, [](Color c) { return c.r > 0.6f && c.g > 0.6f; });
    EXPECT_GT(n1, 200);
    EXPECT_NEAR(x1, 100, 3);
    EXPECT_NEAR(y1, 100, 3);
    auto [n2, x2, y2] = centroid(270, 370, [](Color c) { return c.r > 0.6f && c.g < 0.3f; });
    EXPECT_GT(n2, 200);
    EXPECT_NEAR(x2, 100, 3);
    EXPECT_NEAR(y2, 320, 3);
}

TEST_F(RenderTest, ConcavePolygonCoversItsOwnPixelsOnly) {
    // A "U": two arms joined at the bottom; the notch between the arms stays empty.
    auto* u = Shape("u", Shape::Polygon, {0, 0, 0}, {1, 1}, kGreen);
    // The corners are world units around the object. The arms cover screen x 20 to 60 and 140 to
    // 180, and the bar covers y 240 to 280. The outline is concave, so filling its hull or a
    // simple fan from one corner would paint the notch.
    u->points = {{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}};
    Image img(Shot("polygon"));
    ASSERT_NE(img.s, nullptr);
    EXPECT_TRUE(Near(img.At(40, 160), kGreen));        // left arm (-1.5, 1)
    EXPECT_TRUE(Near(img.At(160, 160), kGreen));       // right arm (1.5, 1)
    EXPECT_TRUE(Near(img.At(100, 260), kGreen));       // bottom bar (0, -1.5)
    EXPECT_TRUE(Near(img.At(100, 160), kBackground));  // notch (0, 1)
    EXPECT_TRUE(Near(img.At(100, 115), kBackground));  // above the notch (0, 2.1)
}

// Compares the summed area of the triangles with the polygon's own area. A gap makes the sum too
// small and an overlap makes it too large. For the U, the outer 4 by 4 square less the 2 by 3
// notch gives 10.
TEST(RenderGeometry, EarClippingCoversTheAreaExactlyOnce) {
    const std::vector<std::vector<Vec2>> shapes = {
        {{0, 0}, {4, 0}, {4, 4}, {0, 4}},                                          // square
        {{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}},  // U
        {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}},                          // L
        {{0, 3},
         {1, 1},
         {3, 1},
         {1.5f, -0.5f},
         {2, -3},
         {0, -1.5f},
         {-2, -3},
         {-1.5f, -0.5f},
         {-3, 1},
         {-1, 1}},                                                         // star
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {0, 3}},  // C with collinear edges
    };
    // Half the cross product of two edges. The absolute value keeps triangles of opposite winding
    // from cancelling out in the sum.
    auto area = [](Vec2 a, Vec2 b, Vec2 c) {
        return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    };
    for (size_t k = 0; k < shapes.size(); ++k) {
        for (bool reversed : {false, true}) {
            std::vector<Vec2> p = shapes[k];
            // Each outline is tried in both windings, so callers may list corners clockwise or
            // counter-clockwise.
            if (reversed) std::reverse(p.begin(), p.end());
            // The result is a flat list of indices into `p`, three for each triangle.
            std::vector<int> tris = DrawList::Triangulate(p);
            ASSERT_EQ(tris.size() % 3, 0u);
            float sum = 0, polyArea = 0;
            for (size_t i = 0; i < tris.size(); i += 3)
                sum += area(p[tris[i]], p[tris[i + 1]], p[tris[i + 2]]);
            for (size_t i = 0; i < p.size(); ++i)
                polyArea += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
            EXPECT_NEAR(sum, 0.5f * std::fabs(polyArea), 1e-3f)
                << "shape " << k << (reversed ? " reversed" : "");
        }
    }
}

TEST(RenderGeometry, AffineInverseUndoesTheMap) {
    // The scale is uneven and mirrors y, so the determinant is negative (2 * -0.5 = -1). An
    // inverse that only handled rotation or uniform scale would not bring the points back.
    Affine2 m = Affine2::Translate({3, -2}) * Affine2::Rotate(30) * Affine2::Scale({2, -0.5f});
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 2}, Vec2{-7.5f, 3}}) {
        Vec2 q = m.Inverse().Apply(m.Apply(p));
        EXPECT_NEAR(q.x, p.x, 1e-4f);
        EXPECT_NEAR(q.y, p.y, 1e-4f);
    }
    Vec2 r = Affine2::Rotate(90).Apply({1, 0});  // counter-clockwise in a y-up frame
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);
}

TEST_F(RenderTest, CameraMapsWorldAndScreenBothWays) {
    EXPECT_EQ(Camera::main(), cam);
    // 400 pixels of height over 10 world units.
    EXPECT_FLOAT_EQ(cam->UnitsToPixels(), 40);
    Vec2 s = cam->WorldToScreen({1, 1, 0});
    EXPECT_NEAR(s.x, 140, 1e-3f);  // x right
    EXPECT_NEAR(s.y, 160, 1e-3f);  // y up in the world is up on screen
    Ray ray = cam->ScreenPointToRay({100, 200});
    // The middle of the screen gives a ray that starts at the camera's own position, z included,
    // and runs straight ahead.
    EXPECT_NEAR(ray.origin.x, 0, 1e-4f);
    EXPECT_NEAR(ray.origin.z, -10, 1e-4f);
    EXPECT_EQ(ray.direction, (Vec3{0, 0, 1}));

    // Turned 90° counter-clockwise, the camera's right is world +y.
    cam->transform().SetRotation(Quat::Euler(0, 0, 90));
    s = cam->WorldToScreen({0, 1, 0});
    EXPECT_NEAR(s.x, 140, 1e-3f);
    EXPECT_NEAR(s.y, 200, 1e-3f);

    struct Case {
        Vec3 camPos;
        float turn, size;
    };
    // Position, turn and zoom change together, so a mistake in the order in which they are undone
    // shows up. The point (-40, 13) is far outside the view in these cases: the mapping must not
    // clamp to the screen. Only x and y are compared, as depth does not survive the trip to the
    // screen.
    for (const Case& c :
         {Case{{0, 0, -10}, 0, 5}, Case{{3, -7, -10}, 33, 2.5f}, Case{{-1, 4, -5}, -120, 12}}) {
        cam->transform().SetPosition(c.camPos);
        cam->transform().SetRotation(Quat::Euler(0, 0, c.turn));
        cam->orthographicSize = c.size;
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2.5f, -1, 0}, Vec3{-40, 13, 0}}) {
            Vec3 back = cam->ScreenToWorld(cam->WorldToScreen(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
    }
}

TEST_F(RenderTest, ParticlesEmitMoveAndDie) {
    auto* g = GameObject::Create("sparks");
    g->transform().SetPosition({1, 1, 0});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 0.2f;
    // With no steady rate, the burst of 12 is the only source of particles, so the counts below
    // are exact.
    ps->emissionRate = 0;
    ps->burstCount = 12;
    ps->startLifetime = 0.5f;
    ps->gravity = 10;
    ps->randomSeed = 7;
    ps->emitShape = EmitShape::Point;
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    // The burst is emitted inside Play, before any tick, so all twelve still sit at the emitter's
    // world position.
    ASSERT_EQ(ps->particleCount(), 12u);
    for (const auto& p : ps->particles())
        EXPECT_EQ(p.pos, (Vec2{1, 1}));
    // A copy, because the next tick changes the live particles and the old velocities are needed
    // for comparison.
    const std::vector<ParticleSystem::Particle> start = ps->particles();
    world->Tick(0.1f);
    ASSERT_EQ(ps->particleCount(), 12u);
    for (size_t i = 0; i < start.size(); ++i) {
        const auto& p = ps->particles()[i];
        EXPECT_NEAR(p.vel.x, start[i].vel.x, 1e-4f);
        EXPECT_NEAR(p.vel.y, start[i].vel.y - 1, 1e-4f);  // gravity 10 for 0.1 s
        EXPECT_GE(start[i].vel.Length(), 1 - 1e-4f);      // startSpeed 1..2
        EXPECT_LE(start[i].vel.Length(), 2 + 1e-4f);
        // The step uses the velocity after gravity was added. Moving with the old velocity would
        // be off by 1 * 0.1 = 0.1 in y, far beyond the tolerance.
        EXPECT_NEAR(Vec2::Distance(p.pos, Vec2{1, 1} + p.vel * 0.1f), 0, 1e-3f);
    }
    // Brings the age to 0.6 s, past the lifetime of 0.5 s. The duration of 0.2 s is over as well
    // and the system does not loop, so nothing keeps it alive.
    for (int i = 0; i < 5; ++i)
        world->Tick(0.1f);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(ps->IsAlive());

    // Continuous emission follows the rate; the same seed repeats the same particles.
    auto make = [&](const char* name) {
        auto* s = GameObject::Create(name)->AddComponent<ParticleSystem>();
        s->emissionRate = 20;
        s->startLifetime = 10;
        s->duration = 10;
        s->randomSeed = 3;
        return s;
    };
    auto* a = make("a");
    auto* b = make("b");
    for (int i = 0; i < 60; ++i)
        world->Tick(1 / 60.0f);
    // One second at 20 per second; the slack of 1 allows for sixty rounded time steps.
    EXPECT_NEAR(static_cast<float>(a->particleCount()), 20, 1);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (size_t i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
    // Stopping only ends emission: particles already in flight keep the system alive until they
    // die or Clear removes them.
    a->Stop();
    EXPECT_TRUE(a->IsAlive());
    a->Clear();
    EXPECT_FALSE(a->IsAlive());
}

TEST_F(RenderTest, TrailRecordsMovementAndForgetsIt) {
    auto* g = GameObject::Create("ball");
    auto* trail = g->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    trail->startWidth = 0.5f;
    trail->startColor = kRed;
    trail->endColor = kRed;
    // 21 frames move the ball from x = -2 to 2 in steps of 0.2, above the minimum spacing of 0.1.
    // They take 0.35 s, less than the trail's 0.5 s, so no point expires on the way.
    for (int i = 0; i <= 20; ++i) {
        g->transform().SetPosition({-2 + 0.2f * static_cast<float>(i), 0, 0});
        world->Tick(1 / 60.0f);
    }
    auto pts = trail->Positions();
    ASSERT_GE(pts.size(), 15u);
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GE(Vec3::Distance(pts[i], pts[i - 1]), 0.1f - 1e-4f);
    EXPECT_NEAR(pts.back().x, 2, 1e-4f);

    Image img(Shot("trail"));
    ASSERT_NE(img.s, nullptr);
    EXPECT_TRUE(Near(img.At(140, 200), kRed));  // along the recorded path (1, 0)
    // The start width of 0.5 is 20 pixels, 10 to each side of the path, so 30 pixels below it must
    // be clear.
    EXPECT_TRUE(Near(img.At(140, 230), kBackground));

    for (int i = 0; i < 40; ++i)
        world->Tick(1 / 60.0f);  // standing still longer than `time`
    // 40 frames are about 0.67 s. One point may remain at the ball's present position; Clear
    // removes that one too.
    EXPECT_LE(trail->positionCount(), 1u);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0u);
}

TEST_F(RenderTest, SpriteAndFontAssetsLoadOrExplainWhyNot) {
    // The content root is shared by the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const std::string oldRoot = ContentPaths::Root();
    fs::path root = fs::temp_directory_path() / "pinheist-render-content";
    // Clears leftovers of an earlier run, so that only files written below can be found.
    fs::remove_all(root);
    fs::create_directories(root / "sprites");
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / "sprites/RenderTestAtlas.png").c_str()), 0);
        ASSERT_EQ(IMG_SavePNG(s, (root / "sprites/RenderTestBadSidecar.png").c_str()), 0);
        SDL_FreeSurface(s);
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before anything loads it. The rect picks the right half of the 64 by 32
        // picture.
        std::ofstream(root / "sprites/RenderTestAtlas.json")
            << R"({"pivot":[0.5,0],"pixelsPerUnit":32,"rect":[32,0,32,32]})";
        // 40 + 32 = 72 runs past the picture's width of 64, so the sidecar must be refused
        // although the PNG itself is valid.
        std::ofstream(root / "sprites/RenderTestBadSidecar.json") << R"({"rect":[40,0,32,32]})";
        std::ofstream(root / "sprites/RenderTestBroken.png") << "not a png";
    }
    ContentPaths::SetRoot(root.string());

    std::string err;
    auto atlas = Assets::Get<Sprite>("RenderTestAtlas", &err);
    ASSERT_NE(atlas, nullptr) << err;
    EXPECT_EQ(atlas->pixelRect, (Rect{32, 0, 32, 32}));
    EXPECT_EQ(atlas->pivot, (Vec2{0.5f, 0}));
    EXPECT_EQ(atlas->pixelsPerUnit, 32);

    struct Bad {
        const char* name;
        const char* says;
    };
    // Three ways to fail: no file, a file that is not a picture, and a rect that does not fit.
    // Each must return null with a message naming both the asset and the cause.
    for (const Bad& b : {Bad{"RenderTestMissing", "sprites/RenderTestMissing.png"},
                         Bad{"RenderTestBroken", "cannot read"}, Bad{"RenderTestBadSidecar", "outside"}}) {
        // Emptied each round, so a match cannot come from the previous message.
        err.clear();
        EXPECT_EQ(Assets::Get<Sprite>(b.name, &err), nullptr) << b.name;
        EXPECT_NE(err.find(b.name), std::string::npos) << err;
        EXPECT_NE(err.find(b.says), std::string::npos) << err;
    }
    err.clear();
    EXPECT_EQ(Assets::Get<Font>("RenderTestNoSuchFont", &err), nullptr);
    EXPECT_NE(err.find("RenderTestNoSuchFont"), std::string::npos) << err;
    // The temporary root holds no fonts, so these must be found outside it.
    EXPECT_NE(Assets::Get<Font>("DejaVuSans"), nullptr);
    EXPECT_NE(Assets::Get<Font>("Lato-Black"), nullptr);  // the UI's font, from the second system folder

    ContentPaths::SetRoot(oldRoot);
    fs::remove_all(root);
}

TEST(RenderWindow, WindowedWorldDrawsAndScreenshotsAtScreenSize) {
    World world(WorldOptions{120, 240, false});
    world.CreateScene("Window");
    auto* module = world.GetModule<RenderModule>();
    ASSERT_NE(module, nullptr);
    const char* driver = SDL_GetCurrentVideoDriver();
    // A window is demanded only under SDL's offscreen driver. With another driver, or none, the
    // test still checks the picture.
    if (driver && std::string(driver) == "offscreen") {
        EXPECT_NE(module->window(), nullptr);
    }
    auto* camObj = GameObject::Create("cam");
    camObj->AddComponent<Camera>()->backgroundColor = kBackground;
    auto* dot = GameObject::Create("dot")->AddComponent<ShapeRenderer>();
    dot->shape = Shape::Circle;
    dot->color = kGreen;
    world.Tick(1 / 60.0f);  // a windowed world draws and presents every frame
    std::string path = ShotPath("window"), err;
    ASSERT_TRUE(module->Screenshot(path, &err)) << err;
    Image img(path);
    ASSERT_NE(img.s, nullptr);
    EXPECT_EQ(img.s->w, 120);
    EXPECT_EQ(img.s->h, 240);
    // The camera and the dot both keep their default position, so the dot lands in the middle of
    // the 120 by 240 picture.
    EXPECT_TRUE(Near(img.At(60, 120), kGreen));
    EXPECT_TRUE(Near(img.At(5, 5), kBackground));
}

}  // namespace
