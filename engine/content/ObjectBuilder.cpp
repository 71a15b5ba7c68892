/*
 * Turns JSON object nodes into detached GameObject trees. BuildNode hands each node to BuildPlain
 * or BuildInstance; both apply the object keys first, then components, then children, which come
 * back through BuildNode. ReadFields queues each component in pending_ along with its JSON, and
 * ResolveReferences drains that queue, so the JSON document and the built trees must stay alive
 * and in place until it has run. A bad value is reported and building goes on where an object can
 * still be made, so a returned tree doesn't prove that the content had no errors.
 */
#include "engine/content/ObjectBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Layers.h"

namespace eng {

using nlohmann::json;

namespace {

// Must match the keys that ApplyObjectKeys reads. A key handled there but absent here would be
// reported as unknown by BuildPlain and BuildInstance, and taken for a component type by
// ApplyOverrides.
const std::vector<std::string> kObjectKeys = {"name",     "tag",      "layer", "active",
                                              "position", "rotation", "scale"};

bool IsObjectKey(const std::string& k) {
    return std::find(kObjectKeys.begin(), kObjectKeys.end(), k) != kObjectKeys.end();
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Takes the first component that is not destroyed and whose type name matches exactly, so with two
// of one type an override reaches the first. The object keeps ownership of the result.
Component* FindComponentByType(GameObject& g, const std::string& type) {
    for (auto& c : g.components())
        if (!c->IsDestroyed() && type == c->TypeName()) return c.get();
    return nullptr;
}

}  // namespace

// The builder keeps a reference to `errors`, which must therefore outlive it.
ObjectBuilder::ObjectBuilder(ContentErrors& errors, std::vector<std::string> knownTags)
    : errors_(errors), knownTags_(std::move(knownTags)) {}

std::shared_ptr<GameObject> ObjectBuilder::BuildNode(const json& node, const std::string& path,
                                                     const std::string& defaultName) {
    if (!node.is_object()) {
        errors_.Add(path, "expected an object node");
        return nullptr;
    }
    // depth_ counts the nodes still under construction above this one. The outermost node enters
    // with 0 and the 128th nested one with 127; the 129th sees 128 and is refused. The flag is not
    // reset, so one builder reports this once however many branches are too deep.
    if (depth_ >= kMaxDepth) {
        if (!reportedDepth_)
            errors_.Add(path, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        reportedDepth_ = true;
        return nullptr;
    }
    // Restores the depth on every way out, early returns and exceptions included, so that siblings
    // start from the same depth.
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(depth_);
    // The presence of the key decides, even when its value is malformed; BuildInstance then
    // reports the value. `defaultName` plays no part for instances.
    if (node.contains("template")) return BuildInstance(node, path);
    return BuildPlain(node, path, defaultName);
}

std::shared_ptr<GameObject> ObjectBuilder::BuildPlain(const json& node, const std::string& path,
                                                      const std::string& defaultName) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& k = it.key();
        if (IsObjectKey(k) || k == "components" || k == "children") continue;
        if (k == "overrides" || k == "addComponents")
            errors_.Add(JsonPointerAppend(path, k),
                        Quoted(k) + " belongs to a template instance (a node with \"template\")");
        else
            errors_.Add(JsonPointerAppend(path, k), "unknown key " + Quoted(k) + " of an object node");
    }
    // The default name goes in first and stays if "name" is missing or is not a string.
    auto obj = GameObject::CreateDetached(defaultName);
    ApplyObjectKeys(*obj, node, path);
    if (auto it = node.find("components"); it != node.end())
        BuildComponents(*obj, *it, JsonPointerAppend(path, "components"));
    if (auto it = node.find("children"); it != node.end())
        BuildChildren(*obj, *it, JsonPointerAppend(path, "children"));
    return obj;
}

std::shared_ptr<GameObject> ObjectBuilder::BuildInstance(const json& node, const std::string& path) {
    const std::string tPath = JsonPointerAppend(path, "template");
    const json& t = node["template"];
    // The type test has to come first, because get_ref throws when the value is not a string.
    if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
        errors_.Add(tPath, "expected a template name");
        return nullptr;
    }
    const std::string name = t.get<std::string>();
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& k = it.key();
        if (IsObjectKey(k) || k == "template" || k == "overrides" || k == "addComponents" || k == "children")
            continue;
        if (k == "components")
            errors_.Add(JsonPointerAppend(path, k),
                        "a template instance adds components with \"addComponents\"");
        else
            errors_.Add(JsonPointerAppend(path, k), "unknown key " + Quoted(k) + " of a template instance");
    }
    std::string err;
    auto original = Assets::Get<GameObject>(name, &err);
    if (!original) {
        errors_.Add(tPath, "cannot use template " + Quoted(name) + ": " + err);
        return nullptr;
    }
    // The asset cache gives every caller the same template object, so the changes below must go to
    // a clone. Applied to the original, they would show up in later instances too.
    auto obj = CloneTree(original.get());
    // The order settles conflicts: overrides run after the node's own keys, so "name": "A"
    // together with an override of "." to "B" ends as "B". They run before addComponents and
    // children, so they reach what the template brought and not what this node adds.
    ApplyObjectKeys(*obj, node, path);
    if (auto it = node.find("overrides"); it != node.end())
        ApplyOverrides(*obj, name, *it, JsonPointerAppend(path, "overrides"));
    if (auto it = node.find("addComponents"); it != node.end())
        BuildComponents(*obj, *it, JsonPointerAppend(path, "addComponents"));
    if (auto it = node.find("children"); it != node.end())
        BuildChildren(*obj, *it, JsonPointerAppend(path, "children"));
    return obj;
}

// Serves new objects and overrides alike. A missing key leaves the object's present value alone,
// and so does a tag, layer or name that is refused; in an override that is the template's value.
void ObjectBuilder::ApplyObjectKeys(GameObject& obj, const json& node, const std::string& path) {
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string())
            obj.SetName(it->get<std::string>());
        else
            errors_.Add(JsonPointerAppend(path, "name"), "expected a string");
    }
    if (auto it = node.find("tag"); it != node.end()) {
        const std::string p = JsonPointerAppend(path, "tag");
        if (!it->is_string()) {
            errors_.Add(p, "expected a string");
        } else {
            const std::string tag = it->get<std::string>();
            if (!knownTags_.empty() && tag != "Untagged" &&
                std::find(knownTags_.begin(), knownTags_.end(), tag) == knownTags_.end())
                errors_.Add(p, "unknown tag " + Quoted(tag) + " (project.json lists the tags)");
            else
                obj.SetTag(tag);
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        const std::string p = JsonPointerAppend(path, "layer");
        // A string is looked up as a name even if it holds digits, so "3" means a layer called 3,
        // while the number 3 means layer 3.
        if (it->is_string()) {
            int l = Layers::NameToLayer(it->get<std::string>());
            if (l < 0)
                errors_.Add(p, "unknown layer " + Quoted(it->get<std::string>()));
            else
                obj.SetLayer(l);
        } else if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 32) {
            // The range was tested on the 64-bit value, so the cast can't lose anything. Narrowed
            // first, 4294967297 would have wrapped to layer 1.
            obj.SetLayer(static_cast<int>(it->get<int64_t>()));
        } else {
            errors_.Add(p, "expected a layer name or a layer number from 0 to 31");
        }
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            obj.SetActive(it->get<bool>());
        else
            errors_.Add(JsonPointerAppend(path, "active"), "expected true or false");
    }
    Transform& tr = obj.transform();
    // Starting from the current transform lets a node give just one of the three keys and keep the
    // other two.
    Vec3 pos = tr.localPosition(), scale = tr.localScale();
    Quat rot = tr.localRotation();
    bool placed = false;
    if (auto it = node.find("position"); it != node.end()) {
        // Tested before the shape, so that a number out of range gets its own message and not the
        // one about array length.
        if (JsonFieldReader::IsOutOfRange(*it))
            errors_.Add(JsonPointerAppend(path, "position"), JsonFieldReader::OutOfRangeMessage());
        else if (JsonFieldReader::ReadVec3(*it, pos))
            placed = true;
        else
            errors_.Add(JsonPointerAppend(path, "position"), "expected an array of 2 or 3 numbers");
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        Vec3 e;
        if (JsonFieldReader::IsOutOfRange(*it)) {
            errors_.Add(JsonPointerAppend(path, "rotation"), JsonFieldReader::OutOfRangeMessage());
        } else if (JsonFieldReader::ReadEuler(*it, e)) {
            rot = Quat::Euler(e);
            placed = true;
        } else {
            errors_.Add(JsonPointerAppend(path, "rotation"),
                        "expected Euler angles in degrees: an array of 3 numbers, or one number for z");
        }
    }
    if (auto it = node.find("scale"); it != node.end()) {
        // Magnitudes are compared as doubles, before any narrowing to float. Both -1000 and 1000
        // pass, 1000.5 doesn't, and one large element refuses the whole array, as in [1, 2000, 1].
        // Elements that are not numbers are passed over here and left to ReadVec3.
        bool huge = JsonFieldReader::IsOutOfRange(*it);
        if (it->is_number())
            huge = huge || std::fabs(it->get<double>()) > kMaxScale;
        else if (it->is_array())
            for (const auto& e : *it)
                huge = huge || (e.is_number() && std::fabs(e.get<double>()) > kMaxScale);
        if (huge) {
            // The limits are spelled out in this text and have to be changed together with
            // kMaxScale.
            errors_.Add(JsonPointerAppend(path, "scale"),
                        "scale out of range (factors lie from -1000 to 1000)");
        } else if (it->is_number()) {
            // A single number scales evenly: 2 becomes {2, 2, 2}.
            float s = it->get<float>();
            scale = {s, s, s};
            placed = true;
        } else if (JsonFieldReader::ReadVec3(*it, scale, 1.0f)) {
            placed = true;
        } else {
            errors_.Add(JsonPointerAppend(path, "scale"), "expected a number or an array of 2 or 3 numbers");
        }
    }
    // Position, rotation and scale are written in one call, and the transform is left untouched
    // when none of the three keys could be read.
    if (placed) tr.SetLocal(pos, rot, scale);
}

// Each key of `overrides` is an object path inside the instance, and its body mixes object keys
// with component type names. A bad entry is reported and skipped while the rest still apply.
void ObjectBuilder::ApplyOverrides(GameObject& instance, const std::string& templateName,
                                   const json& overrides, const std::string& path) {
    if (!overrides.is_object()) {
        errors_.Add(path, "expected an object of object paths");
        return;
    }
    // The JSON library iterates keys in sorted order, not file order. If both "" and "." are
    // given, they name the same root; "" is applied first and "." wins where they differ.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string& target = it.key();
        const std::string p = JsonPointerAppend(path, target);
        GameObject* obj = (target.empty() || target == ".") ? &instance : instance.FindChild(target);
        if (!obj) {
            errors_.Add(p, "template " + Quoted(templateName) + " has no object " + Quoted(target));
            continue;
        }
        const json& body = it.value();
        if (!body.is_object()) {
            errors_.Add(p, "expected an object of keys and component types");
            continue;
        }
        ApplyObjectKeys(*obj, body, p);
        for (auto b = body.begin(); b != body.end(); ++b) {
            const std::string& key = b.key();
            if (IsObjectKey(key)) continue;
            const std::string cp = JsonPointerAppend(p, key);
            Component* c = FindComponentByType(*obj, key);
            if (!c) {
                // Tells a real component type that this object lacks from a misspelled key.
                // Neither case adds a component; that is the job of "addComponents".
                if (ComponentRegistry::Has(key))
                    errors_.Add(cp, "object " + Quoted(target) + " of template " + Quoted(templateName) +
                                        " has no " + key + " component");
                else
                    errors_.Add(cp, "unknown component type or key " + Quoted(key));
                continue;
            }
            if (!b->is_object()) {
                errors_.Add(cp, "expected an object of fields");
                continue;
            }
            if (auto e = b->find("enabled"); e != b->end()) {
                if (e->is_boolean())
                    c->SetEnabled(e->get<bool>());
                else
                    errors_.Add(JsonPointerAppend(cp, "enabled"), "expected true or false");
            }
            // The override body is queued like a full component entry, so references inside it are
            // resolved in the later pass as well.
            ReadFields(*c, *b, cp, {"enabled"});
        }
    }
}

void ObjectBuilder::BuildComponents(GameObject& obj, const json& list, const std::string& path) {
    if (!list.is_array()) {
        errors_.Add(path, "expected an array of components");
        return;
    }
    // Components are attached in array order. A failed entry is left out, but the paths use the
    // array index, so errors in later entries still point to the right place.
    for (size_t i = 0; i < list.size(); ++i)
        if (auto c = BuildComponent(list[i], JsonPointerAppend(path, i))) obj.AttachComponent(std::move(c));
}

void ObjectBuilder::BuildChildren(GameObject& obj, const json& list, const std::string& path) {
    if (!list.is_array()) {
        errors_.Add(path, "expected an array of object nodes");
        return;
    }
    // Child nodes may be plain or instances, and they pass the depth check in BuildNode. A child
    // that can't be built is dropped and its siblings are kept.
    for (size_t i = 0; i < list.size(); ++i)
        if (auto child = BuildNode(list[i], JsonPointerAppend(path, i)))
            obj.AdoptDetachedChild(std::move(child));
}

std::shared_ptr<Component> ObjectBuilder::BuildComponent(const json& entry, const std::string& path) {
    if (!entry.is_object()) {
        errors_.Add(path, "expected a component object");
        return nullptr;
    }
    auto t = entry.find("type");
    if (t == entry.end() || !t->is_string()) {
        errors_.Add(JsonPointerAppend(path, "type"), "expected a component type name");
        return nullptr;
    }
    const std::string type = t->get<std::string>();
    auto c = ComponentRegistry::Create(type);
    if (!c) {
        errors_.Add(JsonPointerAppend(path, "type"), "unknown component type " + Quoted(type));
        return nullptr;
    }
    // The component is not attached to an object yet; in that state SetEnabled stores the flag and
    // does not involve the World.
    if (auto e = entry.find("enabled"); e != entry.end()) {
        if (e->is_boolean())
            c->SetEnabled(e->get<bool>());
        else
            errors_.Add(JsonPointerAppend(path, "enabled"), "expected true or false");
    }
    ReadFields(*c, entry, path, {"type", "enabled"});
    return c;
}

void ObjectBuilder::ReadFields(Component& c, const json& fields, const std::string& path,
                               const std::vector<std::string>& handled) {
    // The values pass only checks the shape of references; a resolver that finds nothing
    // tells the reader references are allowed here.
    static const JsonFieldReader::ObjectResolver kLater = [](const std::string&) -> GameObject* {
        return nullptr;
    };
    JsonFieldReader values(errors_, JsonFieldReader::Pass::Values, &kLater);
    values.Read(
        fields, path, [&](FieldVisitor& v) { c.Reflect(v); }, handled, c.TypeName());
    // Both pointers are borrowed. The component lives on the heap, so its address survives the
    // move into AttachComponent, but `fields` points into the caller's JSON, which must not be
    // changed or freed before ResolveReferences.
    pending_.push_back({&c, &fields, path});
}

// Call this after the last BuildNode whose objects can be referred to. It runs Reflect a second
// time on each queued component, with the saved path, so errors name the same place as in the
// first pass.
void ObjectBuilder::ResolveReferences(const JsonFieldReader::ObjectResolver& resolver) {
    JsonFieldReader refs(errors_, JsonFieldReader::Pass::References, &resolver);
    for (auto& p : pending_) {
        Component* c = p.component;
        refs.Read(*p.fields, p.path, [&](FieldVisitor& v) { c->Reflect(v); });
    }
    // Drops the borrowed pointers, so this builder no longer needs the JSON, and a further call
    // handles just what was built since.
    pending_.clear();
}

}  // namespace eng
