/*
 * Fills reflected fields from JSON while the reflected type drives the traversal through visitor
 * calls. Read opens a root frame, and nested Begin and End calls push and pop frames, so a lookup
 * applies to the top of the stack and knows the JSON pointer to report. Bad values become entries
 * in the shared error list and reading goes on, so one run can report several mistakes. The values
 * pass has to come first: it fixes array sizes and records consumed keys, while the references
 * pass looks up objects that must exist by then.
 */
#include "engine/content/JsonFieldReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

using nlohmann::json;

namespace {

// A content number that a float holds and that physics and layout can work with. Sizes, speeds
// and positions beyond this are authoring mistakes (a 1e20 box aborts the physics engine), so
// they are load errors instead of values that reach it.
bool Reasonable(const json& e) {
    // The magnitude is tested as a double, before narrowing to float could turn it into infinity.
    // The limit itself passes: 100000 is accepted, 100000.5 is not.
    if (!e.is_number()) return false;
    const double d = e.get<double>();
    return std::isfinite(d) && std::fabs(d) <= JsonFieldReader::kMaxNumber;
}

// True when `j` is a number, or an array holding one, beyond kMaxNumber.
bool TooLarge(const json& j) {
    // The visitors test this before the shape, so [1, 200000] is reported as out of range instead
    // of as a malformed array. Elements that are not numbers are passed over here and left to the
    // shape check.
    if (j.is_number()) return !Reasonable(j);
    if (j.is_array())
        for (const auto& e : j)
            if (e.is_number() && !Reasonable(e)) return true;
    return false;
}

// Fills `out[0..n)` from an array of `minN`..`maxN` numbers; `n` is the array's length.
bool Numbers(const json& j, size_t minN, size_t maxN, float* out, size_t& n) {
    // All elements are checked before the first write, so a refusal leaves both out and n as they
    // were. Slots past the array's length also keep their value, which lets callers preload
    // defaults such as an alpha of 1.
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    for (const auto& e : j)
        if (!Reasonable(e)) return false;
    n = j.size();
    for (size_t i = 0; i < n; ++i)
        out[i] = j[i].get<float>();
    return true;
}

// Accepts whole numbers written either way: 3 and 3.0 both give 3, while 3.5 is refused. Nothing
// is written to out on failure, and kMaxNumber plays no part, so an int field can hold 200000.
bool Integer(const json& j, int& out) {
    if (j.is_number_integer()) {
        // Unsigned values take their own branch because one above the int64_t maximum would turn
        // negative if read as signed and could slip past the upper bound.
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto i = j.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        // NaN fails the floor comparison since it never equals itself, and infinities fail the
        // bounds. The cast must come after these tests because converting an out-of-range double
        // to int is undefined.
        double d = j.get<double>();
        if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + names[i];
    return out;
}

}  // namespace

void JsonFieldReader::OutOfRange(const std::string& path) {
    Error(path, OutOfRangeMessage());
}

std::string JsonFieldReader::OutOfRangeMessage() {
    return "number out of range (numbers lie from -100000 to 100000)";
}

bool JsonFieldReader::IsOutOfRange(const json& j) {
    return TooLarge(j);
}

bool JsonFieldReader::ReadVec3(const json& j, Vec3& out, float defaultZ) {
    // With two numbers the third slot keeps defaultZ: [4, 5] gives {4, 5, defaultZ}.
    float f[3] = {0, 0, defaultZ};
    size_t n = 0;
    if (!Numbers(j, 2, 3, f, n)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool JsonFieldReader::ReadEuler(const json& j, Vec3& out) {
    // A lone number is the angle about z, so 90 means the same as [0, 0, 90].
    if (j.is_number()) {
        if (!Reasonable(j)) return false;
        out = {0, 0, j.get<float>()};
        return true;
    }
    float f[3];
    size_t n = 0;
    if (!Numbers(j, 3, 3, f, n)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool JsonFieldReader::ReadColor(const json& j, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        float c[4] = {1, 1, 1, 1};
        // Steps through the digit pairs after the '#', where i / 2 is the channel. For "#FF8000",
        // i = 0, 2 and 4 give 255, 128 and 0, stored as 1, about 0.502 and 0; alpha stays at 1
        // because there is no fourth pair. The length check above keeps i + 2 inside the string.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    float c[4] = {1, 1, 1, 1};
    size_t n = 0;
    if (!Numbers(j, 3, 4, c, n)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

JsonFieldReader::JsonFieldReader(ContentErrors& errors, Pass pass, const ObjectResolver* resolver)
    : errors_(errors), pass_(pass), resolver_(resolver) {}

void JsonFieldReader::Read(const json& object, const std::string& path,
                           const std::function<void(FieldVisitor&)>& reflect,
                           const std::vector<std::string>& handled, const std::string& owner) {
    if (!object.is_object()) {
        // The references pass stays silent here, so the same wrong shape is not reported twice.
        if (pass_ == Pass::Values) Error(path, "expected an object");
        return;
    }
    stack_.clear();
    stack_.push_back(Frame{&object, path, {}, nullptr, {}});
    reflect(*this);
    // Nested objects report their own leftovers in EndObject; the root frame has no such call, so
    // it is checked here, leaving out the keys the caller handled itself.
    if (pass_ == Pass::Values && !stack_.empty()) ReportUnused(stack_.front(), handled, owner);
    stack_.clear();
}

void JsonFieldReader::ReportUnused(const Frame& f, const std::vector<std::string>& handled,
                                   const std::string& owner) {
    if (!f.node || !f.node->is_object()) return;
    for (auto it = f.node->begin(); it != f.node->end(); ++it) {
        const std::string& key = it.key();
        if (std::find(f.used.begin(), f.used.end(), key) != f.used.end()) continue;
        if (std::find(handled.begin(), handled.end(), key) != handled.end()) continue;
        Error(JsonPointerAppend(f.path, key),
              "unknown field " + Quoted(key) + (owner.empty() ? "" : " of " + owner));
    }
}

const json* JsonFieldReader::Lookup(const char* name, std::string& path) {
    if (stack_.empty()) return nullptr;
    Frame& f = stack_.back();
    // Array elements are visited with a null name and come from the slot BeginElement set; outside
    // an element, or past the array's end, that slot is null and the field is left alone.
    if (!name) {
        path = f.elementPath;
        return f.element;
    }
    if (!f.node || !f.node->is_object()) return nullptr;
    auto it = f.node->find(name);
    if (it == f.node->end()) return nullptr;
    // The key counts as used even if its value later proves to be of the wrong type, so a bad
    // value yields its own error without an extra unknown-field one.
    if (pass_ == Pass::Values) f.used.emplace_back(name);
    path = JsonPointerAppend(f.path, name);
    return &*it;
}

// Visitors of plain values and assets go through here, so in the references pass they find nothing
// and leave loaded fields untouched.
const json* JsonFieldReader::Value(const char* name, std::string& path) {
    return pass_ == Pass::Values ? Lookup(name, path) : nullptr;
}

void JsonFieldReader::Visit(const char* name, int& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (!Integer(*j, v)) Error(p, "expected an integer");
}

void JsonFieldReader::Visit(const char* name, float& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    if (j->is_number())
        v = j->get<float>();  // in range: checked above
    else
        Error(p, "expected a number");
}

void JsonFieldReader::Visit(const char* name, bool& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (j->is_boolean())
        v = j->get<bool>();
    else
        Error(p, "expected true or false");
}

void JsonFieldReader::Visit(const char* name, std::string& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (j->is_string())
        v = j->get<std::string>();
    else
        Error(p, "expected a string");
}

void JsonFieldReader::Visit(const char* name, Vec2& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    float f[2];
    size_t n = 0;
    if (Numbers(*j, 2, 2, f, n))
        v = {f[0], f[1]};
    else
        Error(p, "expected an array of 2 numbers");
}

void JsonFieldReader::Visit(const char* name, Vec3& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    if (!ReadVec3(*j, v)) Error(p, "expected an array of 2 or 3 numbers");
}

void JsonFieldReader::Visit(const char* name, Quat& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    Vec3 e;
    if (ReadEuler(*j, e))
        v = Quat::Euler(e);
    else
        Error(p, "expected Euler angles in degrees: an array of 3 numbers, or one number for z");
}

void JsonFieldReader::Visit(const char* name, Color& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    if (!ReadColor(*j, v))
        Error(p, "expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or an array of 3 or 4 numbers from 0 to 1");
}

void JsonFieldReader::Visit(const char* name, Rect& v) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (TooLarge(*j)) return OutOfRange(p);
    float f[4];
    size_t n = 0;
    if (Numbers(*j, 4, 4, f, n))
        v = {f[0], f[1], f[2], f[3]};
    else
        Error(p, "expected an array of 4 numbers [x, y, w, h]");
}

void JsonFieldReader::VisitEnum(const char* name, int& value, const EnumInfo& info) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    if (j->is_string()) {
        const std::string s = j->get<std::string>();
        int i = info.Find(s);
        if (i < 0)
            Error(p, "unknown " + std::string(info.typeName) + " value " + Quoted(s) +
                         " (one of: " + JoinNames(info.names) + ")");
        else
            value = i;
        return;
    }
    // An integer is taken as a position in info.names: with three names, 0 to 2 are accepted and 3
    // reports the range (0..2).
    int i = 0;
    if (!Integer(*j, i)) {
        Error(p, "expected a " + std::string(info.typeName) + " name");
        return;
    }
    if (i < 0 || i >= static_cast<int>(info.names.size())) {
        Error(p, std::string(info.typeName) + " value " + std::to_string(i) + " is out of range (0.." +
                     std::to_string(static_cast<int>(info.names.size()) - 1) + ")");
        return;
    }
    value = i;
}

void JsonFieldReader::VisitObjectRef(const char* name, Ref<GameObject>& ref) {
    std::string p;
    const json* j = Lookup(name, p);
    if (!j) return;
    // This pass clears the reference on null and otherwise checks the shape, since the target may
    // not be built yet. Null is tested before the resolver, so it is legal even where references
    // are not allowed.
    if (pass_ == Pass::Values) {
        if (j->is_null()) {
            ref.Reset();
        } else if (!resolver_) {
            Error(p, "object references are only allowed in templates and scenes");
        } else if (!j->is_string()) {
            Error(p, "expected an object path (a string) or null");
        }
        return;
    }
    if (!resolver_ || !j->is_string()) return;  // reported by the values pass
    const std::string path = j->get<std::string>();
    GameObject* g = (*resolver_)(path);
    if (!g)
        Error(p, "no object at path " + Quoted(path));
    else
        ref.Reset(g);
}

void JsonFieldReader::VisitComponentRef(const char* name, ComponentRefSlot& slot, const char* typeName) {
    std::string p;
    const json* j = Lookup(name, p);
    if (!j) return;
    const char* shapeError = "expected an object path (a string), {\"path\": ..., \"index\": n} or null";
    if (pass_ == Pass::Values) {
        if (j->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (!resolver_) {
            Error(p, "component references are only allowed in templates and scenes");
            return;
        }
        if (j->is_string()) return;
        if (!j->is_object()) {
            Error(p, shapeError);
            return;
        }
        for (auto it = j->begin(); it != j->end(); ++it) {
            const std::string& k = it.key();
            if (k == "path") {
                if (!it->is_string()) Error(JsonPointerAppend(p, k), "expected an object path (a string)");
            } else if (k == "index") {
                int i = 0;
                if (!Integer(*it, i) || i < 0)
                    Error(JsonPointerAppend(p, k), "expected an integer of 0 or more");
            } else {
                Error(JsonPointerAppend(p, k), "unknown key " + Quoted(k) + " of a component reference");
            }
        }
        if (!j->contains("path")) Error(p, "a component reference needs a \"path\"");
        return;
    }
    if (!resolver_ || j->is_null()) return;
    std::string path;
    int index = 0;
    if (j->is_string()) {
        path = j->get<std::string>();
    } else if (j->is_object() && j->contains("path") && (*j)["path"].is_string()) {
        path = (*j)["path"].get<std::string>();
        // An index left out stays 0, the first match. A bad or negative one was reported by the
        // values pass, so nothing is added here.
        if (j->contains("index") && !Integer((*j)["index"], index)) return;
        if (index < 0) return;
    } else {
        return;  // reported by the values pass
    }
    GameObject* g = (*resolver_)(path);
    if (!g) {
        Error(p, "no object at path " + Quoted(path));
        return;
    }
    // The index counts live components the slot accepts, not positions in the object's list. With
    // components A, B, A and a slot for A, index 1 skips B and picks the last one; index 2 fails
    // with seen at 2, the count the message gives.
    int seen = 0;
    for (auto& c : g->components()) {
        if (c->IsDestroyed() || !slot.Accepts(c.get())) continue;
        if (seen++ == index) {
            slot.Set(c.get());
            return;
        }
    }
    if (index == 0)
        Error(p, "object " + Quoted(path) + " has no " + typeName + " component");
    else
        Error(p, "object " + Quoted(path) + " has no " + typeName + " component number " +
                     std::to_string(index) + " (it has " + std::to_string(seen) + ")");
}

void JsonFieldReader::VisitAsset(const char* name, AssetSlot& slot) {
    std::string p;
    const json* j = Value(name, p);
    if (!j) return;
    const std::string kind = slot.Kind();
    // Null and the empty string both mean no asset. The name is cleared along with the asset so
    // that a default set before the read does not survive in either.
    if (j->is_null() || (j->is_string() && j->get_ref<const std::string&>().empty())) {
        slot.Name().clear();
        slot.Set(nullptr);
        return;
    }
    if (!j->is_string()) {
        Error(p, "expected a " + kind + " name (a string) or null");
        return;
    }
    const std::string assetName = j->get<std::string>();
    std::string err;
    auto asset = Assets::Load(kind, assetName, &err);
    if (!asset) {
        // One missing sprite, sound or font must not take a whole screen down with it: the file
        // still loads with the kind's stand-in, and the error line still names file and pointer.
        std::string note;
        if (auto standIn = Assets::Fallback(kind, assetName, &note)) {
            Log::Error(errors_.file() + ": " + (p.empty() ? std::string("/") : p) + ": cannot load " + kind +
                       " " + Quoted(assetName) + ": " + err + "; " + note);
            slot.Name() = assetName;
            if (slot.Set(standIn)) return;
        }
        Error(p, "cannot load " + kind + " " + Quoted(assetName) + ": " + err);
        return;
    }
    slot.Name() = assetName;
    if (!slot.Set(asset)) Error(p, kind + " " + Quoted(assetName) + " is of the wrong type for this field");
}

// Pushes a frame only when it returns true, so EndObject belongs to that case alone; called after
// false, it would close an enclosing nested object too early.
bool JsonFieldReader::BeginObject(const char* name) {
    std::string p;
    const json* j = Lookup(name, p);
    if (!j) return false;
    if (!j->is_object()) {
        if (pass_ == Pass::Values) Error(p, "expected an object");
        return false;
    }
    stack_.push_back(Frame{j, p, {}, nullptr, {}});
    return true;
}

void JsonFieldReader::EndObject() {
    if (stack_.size() <= 1) return;
    if (pass_ == Pass::Values) ReportUnused(stack_.back(), {}, {});
    stack_.pop_back();
}

size_t JsonFieldReader::BeginArray(const char* name, size_t current) {
    std::string p;
    const json* j = Lookup(name, p);
    if (j && !j->is_array()) {
        if (pass_ == Pass::Values) Error(p, "expected an array");
        j = nullptr;
    }
    // A frame is pushed even for an absent or wrong-typed array, with a null node, because
    // EndArray pops one without knowing which case it was. Elements then find nothing, and
    // returning current keeps the existing size.
    stack_.push_back(Frame{j, p, {}, nullptr, {}});
    if (!j) return current;
    // The references pass keeps the size the values pass gave the array.
    return pass_ == Pass::Values ? j->size() : current;
}

void JsonFieldReader::EndArray() {
    if (stack_.size() > 1) stack_.pop_back();
}

void JsonFieldReader::BeginElement(size_t index) {
    Frame& f = stack_.back();
    // The bound matters when the caller visits more elements than the JSON holds, as it can after
    // BeginArray returned current; the extra ones keep their values.
    if (f.node && f.node->is_array() && index < f.node->size()) {
        f.element = &(*f.node)[index];
        f.elementPath = JsonPointerAppend(f.path, index);
    } else {
        f.element = nullptr;
    }
}

void JsonFieldReader::EndElement() {
    stack_.back().element = nullptr;
}

}  // namespace eng
