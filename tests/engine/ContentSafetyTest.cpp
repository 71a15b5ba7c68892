// Hostile or broken content never aborts the game: unreadable numbers, absurd sizes and deep
// nesting are errors of the file that holds them (named with the JSON pointer), and one missing
// sprite, sound or font does not take the file that names it down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class CsConfig : public Asset {
    ENG_ASSET(CsConfig)
    float speed = 1;
    void Reflect(FieldVisitor& v) override { v("speed", speed); }
};

class CsHolder : public Component {
    ENG_COMPONENT(CsHolder)
    AssetRef<CsConfig> config;
    float size = 1;
    void Reflect(FieldVisitor& v) override {
        v("config", config);
        v("size", size);
    }
};

class ContentSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pinheist-content-safety-" + std::to_string(getpid()));
        fs::remove_all(root_);
        oldRoot_ = ContentPaths::Root();
        ContentPaths::SetRoot(root_.string());
        Assets::ClearCache();
        world_ = std::make_unique<World>();
        Log::ClearCapture();
    }
    void TearDown() override {
        world_.reset();
        Assets::ClearCache();
        ContentPaths::SetRoot(oldRoot_);
        fs::remove_all(root_);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    bool HasError(const std::string& needle) {
        for (auto& l : Log::Captured())
            if (l.level == LogLevel::Error && l.text.find(needle) != std::string::npos) return true;
        return false;
    }
    std::string Errors() {
        std::string out;
        for (auto& l : Log::Captured())
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    fs::path root_;
    std::string oldRoot_;
    std::unique_ptr<World> world_;
};

}  // namespace

// A number too large for a double is an error of the file it is in, never an escaping exception;
// a configuration file named by a scene is blamed itself, and the scene names the field.
TEST_F(ContentSafetyTest, UnreadableNumbersAreErrorsOfTheirOwnFile) {
    Write("templates/Huge.json", R"({"name": "Huge", "position": [1e400, 0]})");
    Write("config/HugeConfig.json", R"({"type": "CsConfig", "speed": 1e400})");
    Write("scenes/UsesHuge.json",
          R"({"objects": [{"name": "A", "components": [{"type": "CsHolder", "config": "HugeConfig"}]}]})");

    EXPECT_FALSE(Resources::LoadTemplate("Huge"));
    EXPECT_TRUE(HasError("templates/Huge.json: unreadable JSON: ")) << Errors();

    Log::ClearCapture();
    Scene* scene = World::Get().CreateScene("UsesHuge");
    ASSERT_TRUE(scene);
    EXPECT_FALSE(LoadSceneFile("UsesHuge", *scene));
    EXPECT_TRUE(HasError("config/HugeConfig.json: unreadable JSON: ")) << Errors();
    EXPECT_TRUE(
        HasError("scenes/UsesHuge.json: /objects/0/components/0/config: cannot load config 'HugeConfig'"))
        << Errors();
    EXPECT_FALSE(HasError("scenes/UsesHuge.json: unexpected content error")) << Errors();
}

// Sizes, scales, positions and angles that no level needs are refused at load, before they can
// reach the physics engine.
TEST_F(ContentSafetyTest, AbsurdNumbersAreRefusedAtLoad) {
    struct Case {
        const char* node;
        const char* error;
    } cases[] = {
        {R"({"components": [{"type": "BoxCollider2D", "size": [1e20, 1]}]})",
         "/components/0/size: number out of range"},
        {R"({"components": [{"type": "CircleCollider2D", "radius": 1e12}]})",
         "/components/0/radius: number out of range"},
        {R"({"components": [{"type": "CsHolder", "size": -1e6}]})",
         "/components/0/size: number out of range"},
        {R"({"scale": 1e12})", "/scale: scale out of range"},
        {R"({"scale": [1, 5000]})", "/scale: scale out of range"},
        {R"({"position": [1e20, 0]})", "/position: number out of range"},
        {R"({"rotation": 1e30})", "/rotation: number out of range"},
        {R"({"children": [{"position": [0, 0, -3e38]}]})", "/children/0/position: number out of range"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Absurd" + std::to_string(n++);
        Write("templates/" + name + ".json", c.node);
        Log::ClearCapture();
        EXPECT_FALSE(Resources::LoadTemplate(name)) << c.node;
        EXPECT_TRUE(HasError("templates/" + name + ".json: " + c.error)) << c.node << "\n" << Errors();
    }
    // The largest sensible values still load.
    Write(
        "templates/Big.json",
        R"({"scale": 1000, "position": [100000, -100000], "components": [{"type": "BoxCollider2D", "size": [100000, 0.001]}]})");
    EXPECT_TRUE(Resources::LoadTemplate("Big")) << Errors();
}

// Deep nesting is an error with the pointer of the first node too deep, not a stack overflow.
TEST_F(ContentSafetyTest, NestingDepthIsLimited) {
    auto chain = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"children": [)";
        text += "{}";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return text;
    };
    Write("templates/Deep.json", chain(30000));
    EXPECT_FALSE(Resources::LoadTemplate("Deep"));
    EXPECT_TRUE(HasError("templates/Deep.json: /children/0/children/0/")) << Errors().substr(0, 300);
    EXPECT_TRUE(HasError("objects nest deeper than 128 levels"));

    Write("templates/DeepEnough.json", chain(127));
    EXPECT_TRUE(Resources::LoadTemplate("DeepEnough")) << Errors().substr(0, 300);

    // A long chain of templates inside templates is refused the same way.
    for (int i = 0; i < 40; ++i)
        Write("templates/Link" + std::to_string(i) + ".json",
              R"({"children": [{"template": "Link)" + std::to_string(i + 1) + R"("}]})");
    Write("templates/Link40.json", "{}");
    Log::ClearCapture();
    EXPECT_FALSE(Resources::LoadTemplate("Link0"));
    EXPECT_TRUE(HasError("templates nest deeper than 16 levels")) << Errors().substr(0, 300);
}

// A missing sprite draws a placeholder, a missing sound plays silence and a missing font uses the
// bundled one: the file loads, and the error line still names the file and the field.
TEST_F(ContentSafetyTest, MissingOptionalAssetsGetStandIns) {
    Write("templates/Lost.json", R"({"name": "Lost", "components": [
        {"type": "SpriteRenderer", "sprite": "no_such_sprite"},
        {"type": "AudioSource", "clip": "no_such_sound"},
        {"type": "Text", "font": "NoSuchFont", "text": "hi"}]})");
    auto lost = Resources::LoadTemplate("Lost");
    ASSERT_TRUE(lost) << Errors();

    auto* sprite = lost->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite && sprite->sprite);
    EXPECT_EQ(sprite->sprite.name(), "no_such_sprite");
    EXPECT_EQ(sprite->sprite->texture->width(), 64);
    EXPECT_TRUE(HasError("templates/Lost.json: /components/0/sprite: cannot load sprite 'no_such_sprite'"))
        << Errors();
    EXPECT_TRUE(HasError("drawing a placeholder"));

    auto* source = lost->GetComponent<AudioSource>();
    ASSERT_TRUE(source && source->clip);
    EXPECT_TRUE(source->clip->path().empty());
    EXPECT_TRUE(HasError("templates/Lost.json: /components/1/clip: cannot load sound 'no_such_sound'"));
    EXPECT_TRUE(HasError("playing silence"));

    auto* text = lost->GetComponent<Text>();
    ASSERT_TRUE(text && text->font);
    EXPECT_TRUE(HasError("templates/Lost.json: /components/2/font: cannot load font 'NoSuchFont'"));
    EXPECT_TRUE(HasError("using the bundled font"));

    // Templates and configuration have no stand-in: naming a missing one stays an error.
    Write("templates/NamesMissing.json",
          R"({"components": [{"type": "CsHolder", "config": "NoSuchConfig"}]})");
    EXPECT_FALSE(Resources::LoadTemplate("NamesMissing"));
}
