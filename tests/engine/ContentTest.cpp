/*
 * Checks how JSON content becomes engine objects: templates, scenes, config assets and project
 * settings are loaded by name from a test data folder and compared with known values. The fixture
 * points the content root at that folder, builds a World and empties the log capture, so a test
 * can count errors or search them for a file name and JSON path. The Reflect methods of the types
 * declared here supply the keys for both loading and dumping. Hook order goes into a static
 * journal that outlives the World, so SetUp has to clear it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentModule.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/JsonFieldWriter.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Layers.h"
#include "engine/render/SortingLayers.h"

using namespace eng;

namespace {

// The enumerator names are part of the format: a dump holds "Sleepy" as text, and a bad value is
// reported as "unknown CtMood value 'Happy'". Renaming one changes what the tests must expect.
ENG_ENUM(CtMood, Calm, Angry, Sleepy)

struct CtEntry {
    std::string label;
    int count = 0;
    Ref<GameObject> target;
    // CtEntry has no base class, so this is not an override and the visitor must reach it through
    // the static type. Errors inside a record name the element, as in
    // /components/0/entries/0/cont.
    void Reflect(FieldVisitor& v) {
        v("label", label);
        v("count", count);
        v("target", target);
    }
};

class CtConfig : public Asset {
    ENG_ASSET(CtConfig)
    float speed = 1;
    // The defaults differ from CtSettings, which gives lives 5 and speed 2.5, so a field the
    // loader skipped would show up as 3 or 1.
    int lives = 3;
    std::vector<std::string> names;
    AssetRef<GameObject> spawn;
    void Reflect(FieldVisitor& v) override {
        v("speed", speed);
        v("lives", lives);
        v("names", names);
        v("spawn", spawn);
    }
};

// The id tells instances apart: a test reaches a marker through a path or a reference and then
// checks the number, such as 11 for the second marker on "Later". link and peer cover the two
// kinds of reference, to an object and to a component.
class CtMarker : public Component {
    ENG_COMPONENT(CtMarker)
    int id = 0;
    Ref<GameObject> link;
    Ref<CtMarker> peer;
    void Reflect(FieldVisitor& v) override {
        v("id", id);
        v("link", link);
        v("peer", peer);
    }
};

// Puts scalars, vectors, colours, enums, lists, records, references and assets in one component,
// so a single template can exercise them together. A field added here must also be passed to the
// visitor in Reflect, or its JSON key is reported as unknown.
class CtAll : public Component {
    ENG_COMPONENT(CtAll)
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec2 v2;
    // Starts away from zero so that the expected (1, 2, 0) proves z was written and not just left
    // at its default.
    Vec3 v3{9, 9, 9};
    Quat q;
    Color c, c2;
    Rect r;
    // Both start at Calm while the template test expects Sleepy and Angry, so neither check can
    // pass on the default.
    CtMood mood = CtMood::Calm, mood2 = CtMood::Calm;
    std::vector<float> list;
    // std::vector<bool> hands out proxy objects in place of bool&, so code that visits elements by
    // reference needs separate handling for it.
    std::vector<bool> flags;
    std::vector<CtEntry> entries;
    CtEntry single;
    Ref<GameObject> other;
    Ref<CtMarker> marker;
    AssetRef<CtConfig> config;
    AssetRef<GameObject> prefab;
    void Reflect(FieldVisitor& v) override {
        v("i", i);
        v("f", f);
        v("b", b);
        v("s", s);
        v("v2", v2);
        v("v3", v3);
        v("q", q);
        v("c", c);
        v("c2", c2);
        v("r", r);
        v("mood", mood);
        v("mood2", mood2);
        v("list", list);
        v("flags", flags);
        v("entries", entries);
        v("single", single);
        v("other", other);
        v("marker", marker);
        v("config", config);
        v("prefab", prefab);
    }
};

// A function-local static lets components write here without holding a pointer to the fixture.
std::vector<std::string>& HookJournal() {
    static std::vector<std::string> j;
    return j;
}

// Notes its hooks, and what it sees of its scene and its reference when it is created.
class CtHooks : public Component {
    ENG_COMPONENT(CtHooks)
    Ref<GameObject> start;
    void Reflect(FieldVisitor& v) override { v("start", start); }
    void OnCreate() override {
        Scene* s = gameObject()->scene();
        // Compares by pointer with what SceneManager finds under the name, which shows that the
        // scene was registered before its objects were created. The literal name ties this
        // component to that one scene.
        HookJournal().push_back("create in " + (s ? s->name() : std::string("none")) +
                                (SceneManager::GetSceneByName("CtDemo") == s ? " (registered)" : ""));
        // std::to_string prints a float with six decimals, so an x of 4 becomes "start at
        // 4.000000". The entry can hold a position only if the reference was resolved before
        // OnCreate ran.
        HookJournal().push_back(start ? "start at " + std::to_string(start->transform().position().x)
                                      : "no start");
    }
    void OnStart() override { HookJournal().push_back("start"); }
};

// For values that went through a rotation or a division. Numbers a float holds exactly, such as
// 1.5, are compared with EXPECT_EQ instead.
bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

// JSON equality with a tolerance for numbers (rotations pass through Euler angles).
bool NearJson(const nlohmann::json& a, const nlohmann::json& b) {
    // Numbers come before the type check because the library gives 1 and 1.0 different types. With
    // this limit 90 and 89.9995 count as equal.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-3;
    // Equal sizes let the object branch look in one direction: if b has each key of a and the
    // counts match, b has no extra keys.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!NearJson(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // The contains test must come first, because operator[] on a const object requires the key
        // to exist.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !NearJson(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = ContentPaths::Root();
        // The root changes before the cache is emptied and the World is built, so content read
        // from here on comes from the test data.
        ContentPaths::SetRoot(std::string(PINHEIST_TEST_DATA) + "/content");
        Assets::ClearCache();
        HookJournal().clear();
        world_ = std::make_unique<World>();
        // Comes last so that messages logged while the World was being built do not count as
        // errors of the test.
        Log::ClearCapture();
    }
    // Undoes SetUp in reverse order. The World goes while the test root is still set, then the
    // cache is emptied so that no asset from the test data stays behind under the old root.
    void TearDown() override {
        world_.reset();
        Assets::ClearCache();
        ContentPaths::SetRoot(oldRoot_);
    }
    // Looks for a substring, so a needle may leave out the start or the end of a message. Lines of
    // other levels do not count, even with the same text.
    bool HasError(const std::string& needle) {
        for (auto& l : Log::Captured())
            if (l.level == LogLevel::Error && l.text.find(needle) != std::string::npos) return true;
        return false;
    }
    size_t ErrorCount() {
        size_t n = 0;
        for (auto& l : Log::Captured())
            n += l.level == LogLevel::Error;
        return n;
    }
    // Streamed into assertions, so that a failed load shows its cause in the test output.
    std::string Errors() {
        std::string out;
        for (auto& l : Log::Captured())
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    std::unique_ptr<World> world_;
    std::string oldRoot_;
};

}  // namespace

// Checks one template in three passes: plain values, references, then a dump that is read back.
// ASSERT guards pointers and sizes that later lines rely on; the other checks are EXPECT, so one
// wrong field does not hide the rest.
TEST_F(ContentTest, TemplateReadsEveryFieldKindAndForwardReferences) {
    auto root = Resources::LoadTemplate("CtAllFields");
    ASSERT_TRUE(root) << Errors();
    EXPECT_EQ(ErrorCount(), 0u) << Errors();

    EXPECT_EQ(root->name(), "Root");
    EXPECT_EQ(root->tag(), "Marker");
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(root->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(Near(root->transform().localEulerAngles().z, 90));
    EXPECT_EQ(root->transform().localScale(), (Vec3{2, 2, 2}));

    auto* all = root->GetComponent<CtAll>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->i, 7);
    EXPECT_EQ(all->f, 1.5f);
    EXPECT_TRUE(all->b);
    EXPECT_EQ(all->s, "hello");
    EXPECT_EQ(all->v2, (Vec2{1, 2}));
    EXPECT_EQ(all->v3, (Vec3{1, 2, 0}));
    EXPECT_TRUE(Near(all->q.ToEuler().z, 45));
    EXPECT_EQ(all->c.r, 1.0f);
    EXPECT_EQ(all->c.g, 0.0f);
    // 128 of 255 is about 0.502, which a float cannot hold exactly, hence Near. Red and green sit
    // at the ends of the range and compare exactly.
    EXPECT_TRUE(Near(all->c.a, 128 / 255.0f));
    EXPECT_EQ(all->c2, (Color{0, 1, 0, 1}));
    EXPECT_EQ(all->r, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(all->mood, CtMood::Sleepy);
    EXPECT_EQ(all->mood2, CtMood::Angry);
    EXPECT_EQ(all->list, (std::vector<float>{1, 2.5f, 3}));
    EXPECT_EQ(all->flags, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(all->entries.size(), 2u);
    EXPECT_EQ(all->entries[0].label, "first");
    EXPECT_EQ(all->entries[1].label, "second");
    EXPECT_EQ(all->single.count, 9);

    // References may point forward; a record inside an array resolves too.
    GameObject* later = root->FindChild("Later");
    // A path lists child names below the starting object and leaves out that object's own name:
    // from Root, "Later/Deep" is the child Deep of the child Later.
    GameObject* deep = root->FindChild("Later/Deep");
    ASSERT_TRUE(later && deep);
    EXPECT_EQ(all->other.get(), deep);
    EXPECT_EQ(all->entries[0].target.get(), deep);
    EXPECT_FALSE(all->entries[1].target);
    ASSERT_TRUE(all->marker);
    EXPECT_EQ(all->marker->id, 11);  // index 1 among the CtMarkers of "Later"
    ASSERT_TRUE(all->config);
    EXPECT_EQ(all->config->lives, 5);
    EXPECT_EQ(all->config.name(), "CtSettings");
    ASSERT_TRUE(all->prefab);
    EXPECT_EQ(all->prefab->FindChild("Handle")->GetComponent<CtMarker>()->id, 1);

    // Disabling a component does not hide it from GetComponents; the list still holds it with its
    // loaded id.
    auto markers = root->GetComponents<CtMarker>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_FALSE(markers[0]->enabled());
    EXPECT_EQ(markers[0]->id, 3);
    GameObject* early = root->FindChild("Early");
    EXPECT_FALSE(early->activeSelf());
    EXPECT_EQ(early->GetComponent<CtMarker>()->link.get(), deep);
    EXPECT_EQ(early->GetComponent<CtMarker>()->peer->id, 10);
    EXPECT_EQ(deep->transform().localScale(), (Vec3{1, 2, 1}));

    // The cache hands out the same tree; the writer's dump reads back to the same dump.
    EXPECT_EQ(Resources::LoadTemplate("CtAllFields"), root);
    nlohmann::json dump = ToJson(*root);
    // References are dumped by place, not by address: an object as its path, a component as a path
    // plus its index among components of that type. Index 1 is the marker with id 11 checked
    // above.
    EXPECT_EQ(dump["components"][0]["other"], "Later/Deep");
    EXPECT_EQ(dump["components"][0]["marker"], (nlohmann::json{{"path", "Later"}, {"index", 1}}));
    EXPECT_EQ(dump["components"][0]["mood"], "Sleepy");
    EXPECT_EQ(dump["components"][1]["enabled"], false);
    // Dumps are compared instead of trees because the second tree has its own objects, so its
    // pointers differ even when the copy is perfect.
    auto again = LoadTemplateFromString(dump.dump(), "RoundTrip");
    ASSERT_TRUE(again) << Errors();
    EXPECT_TRUE(NearJson(ToJson(*again), dump)) << ToJson(*again).dump(1) << "\n" << dump.dump(1);
}

// Follows the nested instances through the loaded level, the cached template behind them and a
// live copy. References are compared by address, since a link into the wrong instance could still
// show a matching name or id.
TEST_F(ContentTest, NestedTemplatesTakeOverridesAndReferencesIntoInstances) {
    auto level = Resources::LoadTemplate("CtLevel");
    ASSERT_TRUE(level) << Errors();
    GameObject* pin1 = level->FindChild("Pins/Pin (1)");
    GameObject* pin2 = level->FindChild("Pins/Pin (2)");
    ASSERT_TRUE(pin1 && pin2);
    EXPECT_EQ(pin1->layer(), 8);  // from the nested template, layer named in project.json
    EXPECT_EQ(pin1->transform().localPosition(), (Vec3{1, 2, 0}));
    EXPECT_FALSE(pin2->activeSelf());
    EXPECT_EQ(pin2->tag(), "Player");
    EXPECT_TRUE(pin2->FindChild("Extra"));

    auto* m1 = pin1->FindChild("Handle")->GetComponent<CtMarker>();
    auto* m2 = pin2->FindChild("Handle")->GetComponent<CtMarker>();
    // The Handle's id is 1 in CtHandle. Pin (1) has 7 and Pin (2) still has 1, so an override on
    // one instance must not reach its sibling.
    EXPECT_EQ(m1->id, 7);
    EXPECT_EQ(m2->id, 1);
    // A reference from inside one instance to a component inside another can be resolved only once
    // both have been built.
    EXPECT_EQ(m1->peer.get(), m2);
    // The nested template's own "." reference points at each instance's root.
    EXPECT_EQ(m1->link.get(), pin1);
    EXPECT_EQ(m2->link.get(), pin2);
    // This marker sits on the instance's root and is separate from the one on its Handle child,
    // hence id 20 here and 1 there.
    auto* added = pin2->GetComponent<CtMarker>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->id, 20);
    EXPECT_EQ(added->link.get(), level->FindChild("Watcher"));
    EXPECT_EQ(level->FindChild("Watcher")->GetComponent<CtMarker>()->link.get(), pin1->FindChild("Handle"));

    // The cached template itself was not changed by the overrides.
    auto handle = Resources::LoadTemplate("CtHandle");
    EXPECT_EQ(handle->FindChild("Handle")->GetComponent<CtMarker>()->id, 1);
    EXPECT_EQ(handle->FindChild("Handle")->GetComponent<CtMarker>()->link.get(), handle.get());

    // Instantiated copies point into the copy, not into the template.
    world_->CreateScene("Play");
    GameObject* copy = Instantiate(level.get());
    GameObject* c1 = copy->FindChild("Pins/Pin (1)");
    auto* cm1 = c1->FindChild("Handle")->GetComponent<CtMarker>();
    EXPECT_EQ(cm1->link.get(), c1);
    EXPECT_EQ(cm1->peer.get(), copy->FindChild("Pins/Pin (2)/Handle")->GetComponent<CtMarker>());
    EXPECT_EQ(copy->FindChild("Watcher")->GetComponent<CtMarker>()->link.get(), c1->FindChild("Handle"));
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

// LoadScene is called outside a frame and the scene is active as soon as it returns, so the checks
// up to the Tick see objects that were created but not yet started.
TEST_F(ContentTest, SceneFileLoadsThroughSceneManager) {
    SceneManager::LoadScene("CtDemo");
    Scene* scene = SceneManager::GetActiveScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name(), "CtDemo");
    ASSERT_EQ(scene->roots().size(), 3u) << Errors();
    EXPECT_EQ(scene->roots()[2]->name(), "Pin");
    GameObject* player = GameObject::Find("Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetComponent<CtHooks>()->start.get(), GameObject::Find("Level/Start"));
    // Created in the loaded scene, with references already resolved; started on the first frame.
    EXPECT_EQ(HookJournal(),
              (std::vector<std::string>{"create in CtDemo (registered)", "start at 4.000000"}));
    // OnStart adds its entry during this first Tick, so the exact comparison with two entries has
    // to stand before it.
    world_->Tick(1.0f / 60.0f);
    EXPECT_EQ(HookJournal().back(), "start");

    // Additive keeps CtDemo loaded through both failing loads, and the final count of 1 shows that
    // neither left a partly built scene behind.
    EXPECT_FALSE(SceneManager::LoadNow("CtBroken", LoadSceneMode::Additive));
    EXPECT_TRUE(
        HasError("scenes/CtBroken.json: /objects/0/components/0/start: no object at path 'Nowhere/Start'"))
        << Errors();
    EXPECT_FALSE(SceneManager::LoadNow("CtMissing", LoadSceneMode::Additive));
    EXPECT_TRUE(HasError("scenes/CtMissing.json"));
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 1u);
}

TEST_F(ContentTest, ConfigAssetsAndProjectSettings) {
    auto cfg = Assets::Get<CtConfig>("CtSettings");
    ASSERT_TRUE(cfg) << Errors();
    EXPECT_EQ(cfg->assetName, "CtSettings");
    EXPECT_EQ(cfg->speed, 2.5f);
    EXPECT_EQ(cfg->lives, 5);
    EXPECT_EQ(cfg->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(cfg->spawn);
    EXPECT_EQ(cfg->spawn.name(), "CtHandle");
    // An asset reference is dumped as the asset's name, not as the contents of the template.
    EXPECT_EQ(ToJson(*cfg)["spawn"], "CtHandle");

    // A failed Get gives a null result and logs the file with the key at fault: /type when the
    // type is unknown, /lives when a value has the wrong kind.
    EXPECT_FALSE(Assets::Get<CtConfig>("broken/UnknownType"));
    EXPECT_TRUE(
        HasError("config/broken/UnknownType.json: /type: unknown configuration type 'NoSuchConfigType'"));
    EXPECT_FALSE(Assets::Get<CtConfig>("broken/WrongType"));
    EXPECT_TRUE(HasError("config/broken/WrongType.json: /lives: expected an integer"));

    // No call in this test loads the project settings; they are expected to be in place by the
    // time the body runs.
    EXPECT_EQ(Layers::NameToLayer("Pin"), 8);
    EXPECT_EQ(Layers::NameToLayer("Ground"), 9);
    // Covers a blocked pair and an allowed one: layer 8 ignores itself but meets layer 9.
    EXPECT_FALSE(Layers::Collides(8, 8));
    EXPECT_TRUE(Layers::Collides(8, 9));
    EXPECT_EQ(SortingLayers::Names(), (std::vector<std::string>{"Background", "Default", "Pins", "UI"}));
    ASSERT_TRUE(ContentModule::Current());
    EXPECT_EQ(ContentModule::Current()->project().tags.size(), 3u);
}

// Runs a table of faulty templates and requires a null result plus the listed errors for each one.
TEST_F(ContentTest, BrokenTemplatesFailWithFileAndJsonPath) {
    struct Case {
        const char* name;
        // Substrings that must all be logged. Further errors do not fail the case.
        std::vector<const char*> errors;
    };
    // Paths count from zero, so /children/0/components/0/type is the type key of the first child's
    // first component. Where templates nest, the inner file reports its own fault and the outer
    // one adds that it cannot use it. For CtCycleA that means CtCycleB logs the chain A -> B -> A,
    // then CtCycleA logs that CtCycleB is unusable. The "Several" case needs three errors from one
    // file, so loading must go on after the first fault.
    const std::vector<Case> cases = {
        {"broken/Malformed", {"templates/broken/Malformed.json: malformed JSON at byte 29"}},
        {"broken/UnknownComponent",
         {"templates/broken/UnknownComponent.json: /children/0/components/0/type: unknown component type "
          "'NoSuchThing'"}},
        {"broken/UnknownField",
         {"templates/broken/UnknownField.json: /components/0/sped: unknown field 'sped' of CtAll"}},
        {"broken/WrongType",
         {"templates/broken/WrongType.json: /components/0/v2: expected an array of 2 numbers"}},
        {"broken/BadEnum",
         {"templates/broken/BadEnum.json: /components/0/mood: unknown CtMood value 'Happy'"}},
        {"broken/BadRef", {"templates/broken/BadRef.json: /components/0/other: no object at path 'Nowhere'"}},
        {"broken/BadComponentRef",
         {"templates/broken/BadComponentRef.json: /components/0/marker: object '.' has no CtMarker "
          "component"}},
        {"broken/UnknownAsset",
         {"templates/broken/UnknownAsset.json: /components/0/config: cannot load config 'NoSuchConfig'"}},
        {"broken/MissingTemplate",
         {"templates/broken/MissingTemplate.json: /children/0/template: cannot use template "
          "'NoSuchTemplate'"}},
        {"broken/UnknownTag", {"templates/broken/UnknownTag.json: /tag: unknown tag 'Pinn'"}},
        {"broken/UnknownLayer", {"templates/broken/UnknownLayer.json: /layer: unknown layer 'Lava'"}},
        {"broken/BadOverride",
         {"templates/broken/BadOverride.json: /children/0/overrides/NoChild: template 'CtHandle' has no "
          "object "
          "'NoChild'"}},
        {"broken/RecordField",
         {"templates/broken/RecordField.json: /components/0/entries/0/cont: unknown field 'cont'"}},
        {"broken/Several",
         {"templates/broken/Several.json: /components/0/i: expected an integer",
          "templates/broken/Several.json: /components/0/c: expected a colour",
          "templates/broken/Several.json: /colour: unknown key 'colour'"}},
        {"broken/NestedBroken",
         {"templates/broken/WrongType.json: /components/0/v2:",
          "templates/broken/NestedBroken.json: /children/0/template: cannot use template "
          "'broken/WrongType'"}},
        // A template that contains itself, through another one or through an asset field.
        {"CtCycleA",
         {"templates/CtCycleB.json: /children/0/children/0/template: cannot use template 'CtCycleA': "
          "template "
          "cycle: CtCycleA -> CtCycleB -> CtCycleA",
          "templates/CtCycleA.json: /children/0/template: cannot use template 'CtCycleB'"}},
        {"CtSelf",
         {"templates/CtSelf.json: /components/0/prefab: cannot load template 'CtSelf': template cycle"}},
    };
    // The capture is emptied per case so that an earlier error cannot satisfy a later needle. The
    // asset cache is not: "broken/NestedBroken" expects the errors of "broken/WrongType" again
    // after that template has already failed, so a failure must not be cached silently.
    for (const auto& c : cases) {
        Log::ClearCapture();
        EXPECT_FALSE(Resources::LoadTemplate(c.name)) << c.name;
        for (const char* e : c.errors)
            EXPECT_TRUE(HasError(e)) << c.name << " lacks: " << e << "\n" << Errors();
    }
}

// Unlike a missing scene, a missing template gives null without an error. The same goes for a name
// that climbs out of the templates folder with "..".
TEST_F(ContentTest, AbsentTemplateIsQuietlyNone) {
    EXPECT_FALSE(Resources::LoadTemplate("CtNoSuchTemplate"));
    EXPECT_FALSE(Resources::LoadTemplate("../project"));
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}
