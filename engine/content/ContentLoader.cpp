/*
 * Builds object trees, configuration assets and scenes from JSON text. Each load finds and reads
 * its file, parses it, and builds under Guarded while a ContentErrors object gathers the problems;
 * a single gathered error makes the whole result be dropped. Templates and scenes are built in two
 * steps, first the objects and then the references between them. A per-thread stack of template
 * names, checked before a template is read and extended while it is built, stops templates that
 * contain themselves.
 */
#include "engine/content/ContentLoader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/ContentErrors.h"
#include "engine/content/ContentModule.h"
#include "engine/content/ContentPaths.h"
#include "engine/content/ContentText.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

using nlohmann::json;

namespace {

// Templates being built right now, outermost first: a template met again while it is still
// being built contains itself.
std::vector<std::string>& BuildStack() {
    // One stack per thread, so the same template being built on two threads at once is not taken
    // for a cycle.
    static thread_local std::vector<std::string> stack;
    return stack;
}

// Ties the push and the pop to a scope, so the name leaves the stack on every way out, including
// an exception. Copying is disabled because a copy would pop a second time.
struct BuildStackEntry {
    explicit BuildStackEntry(const std::string& name) { BuildStack().push_back(name); }
    ~BuildStackEntry() { BuildStack().pop_back(); }
    BuildStackEntry(const BuildStackEntry&) = delete;
    BuildStackEntry& operator=(const BuildStackEntry&) = delete;
};

// Templates inside templates inside ... are built recursively; a chain this long is an authoring
// mistake, and a longer one would only run the stack out.
constexpr size_t kMaxTemplateNesting = 16;

// "template cycle: A -> B -> A" when `name` is being built (or the chain of templates being built
// is already too long), else empty.
std::string CycleThrough(const std::string& name) {
    const auto& s = BuildStack();
    // Sixteen templates may be under construction at once; a seventeenth is refused. This test
    // comes before the search, so at that depth even a repeated name gets the nesting message.
    if (s.size() >= kMaxTemplateNesting)
        return "templates nest deeper than " + std::to_string(kMaxTemplateNesting) + " levels (" + s.front() +
               " -> ... -> " + name + ")";
    // The chain starts at the earlier occurrence of the name, not at the outermost template: with
    // A, B, C being built and B requested, the text is "template cycle: B -> C -> B".
    auto it = std::find(s.begin(), s.end(), name);
    if (it == s.end()) return {};
    std::string chain;
    for (; it != s.end(); ++it)
        chain += *it + " -> ";
    return "template cycle: " + chain + name;
}

std::vector<std::string> ProjectTags() {
    if (ContentModule* m = ContentModule::Current()) return m->project().tags;
    return {};
}

std::string NormalisePath(const std::string& path) {
    std::string p = path;
    // Strips each leading "./", so "././a/b" becomes "a/b" and "./" becomes empty. A lone "." or a
    // leading "../" is left as it is.
    while (p.rfind("./", 0) == 0)
        p = p.substr(2);
    return p;
}

// Runs a build step; a JSON exception that slips past the checks becomes an error of the file.
template <class F>
void Guarded(ContentErrors& errors, F&& f) {
    // The caught exception is recorded in the collector, which the callers test afterwards, so a
    // half-finished build is thrown away like one with ordinary errors.
    try {
        f();
    } catch (const std::exception& e) {
        errors.AddGeneral(std::string("unexpected content error: ") + e.what());
    }
}

std::shared_ptr<GameObject> BuildTemplate(const std::string& text, const std::string& label,
                                          const std::string& name, std::string& error) {
    ContentErrors errors(label);
    json doc;
    std::shared_ptr<GameObject> root;
    if (ParseContentJson(text, errors, doc)) {
        // Covers both the build and the reference step, so a nested load of this name on the same
        // thread is recognised as a cycle. It is pushed only after the text has parsed.
        BuildStackEntry entry(name);
        Guarded(errors, [&] {
            ObjectBuilder builder(errors, ProjectTags());
            root = builder.BuildNode(doc, "", name);
            if (!root) return;
            JsonFieldReader::ObjectResolver resolve = [&root](const std::string& path) -> GameObject* {
                std::string p = NormalisePath(path);
                // An empty path, "." and "./" all mean the template's own root.
                if (p.empty() || p == ".") return root.get();
                return root->FindChild(p);
            };
            // Runs once the whole tree exists, so a reference may point to an object that appears
            // later in the file.
            builder.ResolveReferences(resolve);
        });
    }
    if (!errors.empty()) {
        // The root may be fully built at this point; it is still released, so callers never
        // receive a template with some fields missing.
        errors.LogAll();
        error = errors.Summary();
        return nullptr;
    }
    return root;
}

std::shared_ptr<Asset> BuildConfig(const std::string& text, const std::string& label, const std::string& name,
                                   std::string& error) {
    ContentErrors errors(label);
    json doc;
    std::shared_ptr<Asset> asset;
    if (ParseContentJson(text, errors, doc)) {
        Guarded(errors, [&] {
            if (!doc.is_object()) {
                errors.Add("", "expected an object with a \"type\"");
                return;
            }
            auto t = doc.find("type");
            if (t == doc.end() || !t->is_string()) {
                errors.Add("/type", "expected a configuration type name");
                return;
            }
            // The "type" text picks the class to create; the remaining values are then read into
            // the new asset through its Reflect method.
            asset = AssetRegistry::Create(t->get<std::string>());
            if (!asset) {
                errors.Add("/type", "unknown configuration type '" + t->get<std::string>() + "'");
                return;
            }
            asset->assetName = name;
            JsonFieldReader reader(errors, JsonFieldReader::Pass::Values, nullptr);
            reader.Read(
                doc, "", [&](FieldVisitor& v) { asset->Reflect(v); }, {"type"}, asset->TypeName());
        });
    }
    if (!errors.empty()) {
        errors.LogAll();
        error = errors.Summary();
        return nullptr;
    }
    return asset;
}

}  // namespace

namespace {
// Reads the content file at `rel`; false when there is none (quietly: absence is not an error
// here) or it cannot be read (with an error line).
bool ReadNamedContent(const std::string& rel, std::string& text, std::string& error) {
    const std::string file = ContentPaths::Find(rel);
    // Leaves the error text untouched, which is how a caller tells an absent file from one that
    // could not be read.
    if (file.empty()) return false;
    if (!ReadContentFile(file, text)) {
        error = rel + ": cannot read " + file;
        Log::Error(error);
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<GameObject> LoadTemplateFile(const std::string& name, std::string& error) {
    // The check needs only the name, so it comes before any file access and breaks the recursion
    // early. The message goes to the caller through the error text and is not logged here.
    if (std::string cycle = CycleThrough(name); !cycle.empty()) {
        error = cycle;
        return nullptr;
    }
    const std::string rel = "templates/" + name + ".json";
    std::string text;
    if (!ReadNamedContent(rel, text, error)) return nullptr;
    return BuildTemplate(text, rel, name, error);
}

std::shared_ptr<GameObject> LoadTemplateFromString(const std::string& text, const std::string& name) {
    std::string error;
    if (std::string cycle = CycleThrough(name); !cycle.empty()) {
        // There is no error parameter to hand the cycle message back through, so it is logged
        // here. BuildTemplate logs its own errors.
        Log::Error(name + ": " + cycle);
        return nullptr;
    }
    return BuildTemplate(text, name, name, error);
}

std::shared_ptr<Asset> LoadConfigFile(const std::string& name, std::string& error) {
    const std::string rel = "config/" + name + ".json";
    std::string text;
    if (!ReadNamedContent(rel, text, error)) return nullptr;
    return BuildConfig(text, rel, name, error);
}

std::shared_ptr<Asset> LoadConfigFromString(const std::string& text, const std::string& name) {
    std::string error;
    return BuildConfig(text, name, name, error);
}

namespace {
std::string SceneFile(const std::string& name) {
    return "scenes/" + name + ".json";
}
}  // namespace

bool SceneFileExists(const std::string& name) {
    return !ContentPaths::Find(SceneFile(name)).empty();
}

bool LoadSceneFile(const std::string& name, Scene& into) {
    const std::string rel = SceneFile(name);
    const std::string file = ContentPaths::Find(rel);
    // Unlike a template or configuration asset, a missing scene is logged as an error.
    if (file.empty()) {
        Log::Error(rel + ": no such scene file under " + ContentPaths::Root());
        return false;
    }
    ContentErrors errors(rel);
    std::string text;
    json doc;
    std::vector<std::shared_ptr<GameObject>> roots;
    if (!ReadContentFile(file, text)) {
        errors.AddGeneral("cannot read " + file);
    } else if (ParseContentJson(text, errors, doc)) {
        Guarded(errors, [&] {
            if (!doc.is_object()) {
                errors.Add("", "expected an object with \"objects\"");
                return;
            }
            // The loop carries on after an unknown key, so one load reports all of them together
            // with the errors found further down.
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "name" && it.key() != "objects")
                    errors.Add(JsonPointerAppend("", it.key()),
                               "unknown key '" + it.key() + "' of a scene file");
            if (auto n = doc.find("name"); n != doc.end()) {
                if (!n->is_string())
                    errors.Add("/name", "expected a string");
                else if (n->get<std::string>() != name)
                    errors.Add("/name", "the file names scene '" + n->get<std::string>() +
                                            "' but is scene '" + name + "'");
            }
            auto objects = doc.find("objects");
            if (objects == doc.end()) return;  // an empty scene
            if (!objects->is_array()) {
                errors.Add("/objects", "expected an array of object nodes");
                return;
            }
            // One builder serves all the roots, so references can cross from one root's tree to
            // another once they are resolved below.
            ObjectBuilder builder(errors, ProjectTags());
            // A node that yields no object is skipped and the loop continues, so errors in later
            // nodes are still reported.
            for (size_t i = 0; i < objects->size(); ++i)
                if (auto r = builder.BuildNode((*objects)[i], JsonPointerAppend("/objects", i)))
                    roots.push_back(r);
            // Scene paths start with a root's name.
            JsonFieldReader::ObjectResolver resolve = [&roots](const std::string& path) -> GameObject* {
                std::string p = NormalisePath(path);
                size_t slash = p.find('/');
                std::string first = p.substr(0, slash);
                // For "./UI/Panel/Icon" the root name is "UI" and the rest is "Panel/Icon". Roots
                // may share a name: a bare name gives the first match, while a longer path moves
                // on to the next such root if the child is not found.
                for (auto& r : roots) {
                    if (r->name() != first) continue;
                    if (slash == std::string::npos) return r.get();
                    if (GameObject* g = r->FindChild(p.substr(slash + 1))) return g;
                }
                return nullptr;
            };
            builder.ResolveReferences(resolve);
        });
    }
    // The scene has not been touched yet; returning here releases the roots built so far.
    if (!errors.empty()) {
        errors.LogAll();
        return false;
    }
    for (auto& r : roots)
        into.AddRoot(std::move(r));
    return true;
}

}  // namespace eng
