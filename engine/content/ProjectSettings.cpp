/*
 * Loads project settings in two steps. Parse fills the struct from text without touching the
 * engine, and Apply then pushes the result into Layers and SortingLayers. Each judges success by
 * comparing the error count with the count at its start, so errors already in the same
 * ContentErrors don't make it fail. Parse appends to the lists and does not clear them, so start
 * from a fresh struct. Apply does not use `tags`.
 */
#include "engine/content/ProjectSettings.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentErrors.h"
#include "engine/content/ContentText.h"
#include "engine/physics/Layers.h"
#include "engine/render/SortingLayers.h"

namespace eng {

using nlohmann::json;

namespace {

// Keeps the good names even if others are bad: ["a", 3, "b"] yields "a" and "b", an error at index
// 1 and false. Order and duplicates are preserved.
bool StringList(const json& j, const std::string& path, ContentErrors& errors,
                std::vector<std::string>& out) {
    if (!j.is_array()) {
        errors.Add(path, "expected an array of names");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        if (j[i].is_string() && !j[i].get_ref<const std::string&>().empty()) {
            out.push_back(j[i].get<std::string>());
        } else {
            errors.Add(JsonPointerAppend(path, i), "expected a name");
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool ProjectSettings::Parse(const std::string& text, ContentErrors& errors) {
    const size_t before = errors.count();
    json doc;
    if (!ParseContentJson(text, errors, doc)) return false;
    if (!doc.is_object()) {
        errors.Add("", "expected an object");
        return false;
    }
    // A bad or unknown key is reported and the loop moves on, so a single run shows the problems
    // of the other keys too.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const std::string path = JsonPointerAppend("", key);
        const json& v = it.value();
        if (key == "layers") {
            if (!v.is_object()) {
                errors.Add(path, "expected an object of layer numbers to names");
                continue;
            }
            for (auto l = v.begin(); l != v.end(); ++l) {
                const std::string lp = JsonPointerAppend(path, l.key());
                // -1 marks a key that is not a layer number. stoi throws for text without leading
                // digits and for values too large for int, and it stops at the first other
                // character: "3x" gives 3 with `used` at 1, which the length test turns into -1.
                int number = -1;
                try {
                    size_t used = 0;
                    number = std::stoi(l.key(), &used);
                    if (used != l.key().size()) number = -1;
                } catch (const std::exception&) {
                    number = -1;
                }
                if (number < 0 || number >= Layers::kCount) {
                    errors.Add(lp, "expected a layer number from 0 to " + std::to_string(Layers::kCount - 1));
                } else if (!l->is_string() || l->get_ref<const std::string&>().empty()) {
                    errors.Add(lp, "expected a layer name");
                } else {
                    // Different spellings can reach one number. "03" and "3" both give 3, and
                    // since "03" sorts first, the name under "3" stays.
                    layers[number] = l->get<std::string>();
                }
            }
        } else if (key == "ignoreCollisions") {
            if (!v.is_array()) {
                errors.Add(path, "expected an array of [layer, layer] pairs");
                continue;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                // Only the shape is checked here. Whether the names exist can't be told until
                // Apply has named the layers.
                const json& pair = v[i];
                if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                    ignoreCollisions.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
                else
                    errors.Add(JsonPointerAppend(path, i), "expected a pair of layer names");
            }
        } else if (key == "sortingLayers") {
            StringList(v, path, errors, sortingLayers);
        } else if (key == "tags") {
            StringList(v, path, errors, tags);
        } else {
            errors.Add(path, "unknown key '" + key + "' of project.json");
        }
    }
    return errors.count() == before;
}

bool ProjectSettings::Apply(ContentErrors& errors) const {
    const size_t before = errors.count();
    // Layers are named before the pairs are looked up, because a pair may use a name that these
    // settings introduce.
    for (const auto& [number, name] : layers)
        Layers::SetName(number, name);
    for (size_t i = 0; i < ignoreCollisions.size(); ++i) {
        const auto& [a, b] = ignoreCollisions[i];
        int la = Layers::NameToLayer(a), lb = Layers::NameToLayer(b);
        // Rebuilds a JSON pointer for the message: an unknown second name in entry 2 is reported
        // at /ignoreCollisions/2/1.
        const std::string path = JsonPointerAppend("/ignoreCollisions", i);
        if (la < 0) errors.Add(JsonPointerAppend(path, 0), "unknown layer '" + a + "'");
        if (lb < 0) errors.Add(JsonPointerAppend(path, 1), "unknown layer '" + b + "'");
        // Needs both numbers, since a failed lookup is negative. Other pairs still take effect, so
        // a false result can leave the settings partly applied.
        if (la >= 0 && lb >= 0) Layers::SetCollision(la, lb, false);
    }
    if (!sortingLayers.empty()) SortingLayers::SetNames(sortingLayers);
    return errors.count() == before;
}

}  // namespace eng
