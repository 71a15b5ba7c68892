/*
 * Turns reflected fields into JSON by letting the reflected type visit a writer that keeps a stack
 * of open containers. Write puts the result object at the bottom; Begin calls add a container to
 * the one on top and push it, End calls pop it, and values land in the top one through Put. The
 * ToJson functions build on this, adding type or placement keys around the reflected fields, and
 * the object version recurses through the children.
 */
#include "engine/content/JsonFieldWriter.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

namespace eng {

using nlohmann::json;

namespace {
json Array(std::initializer_list<float> values) {
    json a = json::array();
    for (float f : values)
        a.push_back(f);
    return a;
}
}  // namespace

json JsonFieldWriter::Write(const std::function<void(FieldVisitor&)>& reflect) {
    json out = json::object();
    // The stack points at the local out, so it is emptied before returning. This bottom entry is
    // the one the End calls leave in place.
    stack_.assign(1, &out);
    reflect(*this);
    stack_.clear();
    return out;
}

// A null name means an array element and appends; otherwise the key is set, replacing an earlier
// value. The returned reference into an array lasts until the next append there, which may move
// its elements, so a nested container must be closed before its next sibling is added.
json& JsonFieldWriter::Put(const char* name, json value) {
    json& top = *stack_.back();
    if (!name) {
        top.push_back(std::move(value));
        return top.back();
    }
    json& slot = top[name];
    slot = std::move(value);
    return slot;
}

void JsonFieldWriter::Visit(const char* name, int& v) {
    Put(name, v);
}
void JsonFieldWriter::Visit(const char* name, float& v) {
    Put(name, v);
}
void JsonFieldWriter::Visit(const char* name, bool& v) {
    Put(name, v);
}
void JsonFieldWriter::Visit(const char* name, std::string& v) {
    Put(name, v);
}
void JsonFieldWriter::Visit(const char* name, Vec2& v) {
    Put(name, Array({v.x, v.y}));
}
void JsonFieldWriter::Visit(const char* name, Vec3& v) {
    Put(name, Array({v.x, v.y, v.z}));
}
void JsonFieldWriter::Visit(const char* name, Quat& v) {
    Vec3 e = v.ToEuler();
    Put(name, Array({e.x, e.y, e.z}));
}
void JsonFieldWriter::Visit(const char* name, Color& v) {
    Put(name, Array({v.r, v.g, v.b, v.a}));
}
void JsonFieldWriter::Visit(const char* name, Rect& v) {
    Put(name, Array({v.x, v.y, v.w, v.h}));
}

void JsonFieldWriter::VisitEnum(const char* name, int& value, const EnumInfo& info) {
    if (value >= 0 && value < static_cast<int>(info.names.size()))
        Put(name, info.names[value]);
    else
        Put(name, value);
}

void JsonFieldWriter::VisitObjectRef(const char* name, Ref<GameObject>& ref) {
    GameObject* g = ref.get();
    Put(name, g ? json(ContentPathOf(g)) : json());
}

void JsonFieldWriter::VisitComponentRef(const char* name, ComponentRefSlot& slot, const char*) {
    Component* c = slot.Get();
    GameObject* g = c ? c->gameObject() : nullptr;
    if (!g) {
        Put(name, json());
        return;
    }
    // Counts as the reader does, over live components the slot accepts, so the index leads back to
    // the same one. If c is the second of two accepted components, index ends at 1; a first match
    // needs no index and is written as a plain path.
    int index = 0;
    for (auto& other : g->components()) {
        if (other.get() == c) break;
        if (!other->IsDestroyed() && slot.Accepts(other.get())) ++index;
    }
    if (index == 0)
        Put(name, ContentPathOf(g));
    else
        Put(name, json{{"path", ContentPathOf(g)}, {"index", index}});
}

void JsonFieldWriter::VisitAsset(const char* name, AssetSlot& slot) {
    const std::string& n = slot.Name();
    Put(name, n.empty() ? json() : json(n));
}

bool JsonFieldWriter::BeginObject(const char* name) {
    json& o = Put(name, json::object());
    stack_.push_back(&o);
    return true;
}

void JsonFieldWriter::EndObject() {
    if (stack_.size() > 1) stack_.pop_back();
}

size_t JsonFieldWriter::BeginArray(const char* name, size_t current) {
    json& a = Put(name, json::array());
    stack_.push_back(&a);
    return current;
}

void JsonFieldWriter::EndArray() {
    if (stack_.size() > 1) stack_.pop_back();
}

std::string ContentPathOf(const GameObject* target) {
    if (!target) return {};
    std::vector<const GameObject*> chain;
    for (const GameObject* g = target; g; g = g->parent())
        chain.push_back(g);
    // A scene path starts with the root's name; a template path starts below its root.
    const bool inScene = target->scene() != nullptr;
    // The root was pushed last, so this removes it: [Pin (1), Pins, Root] becomes [Pin (1), Pins],
    // read backwards as "Pins/Pin (1)". For the root itself nothing remains, hence the "." below.
    if (!inScene) chain.pop_back();
    if (chain.empty()) return ".";
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name();
    }
    return out;
}

json ToJson(Component& component) {
    JsonFieldWriter w;
    json fields = w.Write([&](FieldVisitor& v) { component.Reflect(v); });
    json out = json::object();
    out["type"] = component.TypeName();
    if (!component.enabled()) out["enabled"] = false;
    // Copied after type and enabled, so a reflected field with either name would overwrite them.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

json ToJson(Asset& asset) {
    JsonFieldWriter w;
    json fields = w.Write([&](FieldVisitor& v) { asset.Reflect(v); });
    json out = json::object();
    out["type"] = asset.TypeName();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

json ToJson(GameObject& object) {
    json out = json::object();
    out["name"] = object.name();
    if (object.tag() != "Untagged") out["tag"] = object.tag();
    if (object.layer() != 0) out["layer"] = object.layer();
    if (!object.activeSelf()) out["active"] = false;
    const Transform& t = object.transform();
    Vec3 p = t.localPosition();
    if (!(p == Vec3{})) out["position"] = Array({p.x, p.y, p.z});
    Quat q = t.localRotation();
    if (!(q == Quat{})) {
        Vec3 e = q.ToEuler();
        out["rotation"] = Array({e.x, e.y, e.z});
    }
    Vec3 s = t.localScale();
    if (!(s == Vec3::One())) out["scale"] = Array({s.x, s.y, s.z});
    json comps = json::array();
    // Destroyed components are skipped, in keeping with the reference indexes, which do not count
    // them either.
    for (auto& c : object.components())
        if (!c->IsDestroyed()) comps.push_back(ToJson(*c));
    if (!comps.empty()) out["components"] = std::move(comps);
    json kids = json::array();
    for (auto& k : object.children())
        if (!k->IsDestroyed()) kids.push_back(ToJson(*k));
    if (!kids.empty()) out["children"] = std::move(kids);
    return out;
}

}  // namespace eng
