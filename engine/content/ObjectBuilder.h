// Builds detached object trees from the object nodes of one content file (a template or a
// scene). Plain values and assets are read while building; references are read afterwards by
// ResolveReferences, once every object of the file exists, so they may point forward and into
// nested template instances. Every problem is added to the file's ContentErrors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentErrors.h"
#include "engine/content/JsonFieldReader.h"

namespace eng {

class Component;
class GameObject;

class ObjectBuilder {
public:
    // Deepest nesting of object nodes in one file (children of children ...). Deeper files are
    // refused with an error instead of overflowing the stack while building or destroying them.
    static constexpr int kMaxDepth = 128;
    // Largest magnitude of a scale factor; larger ones are refused at load (they would blow
    // collider sizes up past what the physics engine accepts).
    static constexpr double kMaxScale = 1000;

    // `knownTags`: when not empty, tags outside this list (and "Untagged") are errors.
    ObjectBuilder(ContentErrors& errors, std::vector<std::string> knownTags);

    // An object node or a template instance at JSON pointer `path`. `defaultName` names a
    // plain node without "name". Returns nullptr when nothing could be built.
    std::shared_ptr<GameObject> BuildNode(const nlohmann::json& node, const std::string& path,
                                          const std::string& defaultName = "GameObject");
    // Reads every reference of the components built or overridden so far.
    void ResolveReferences(const JsonFieldReader::ObjectResolver& resolver);

private:
    struct PendingFields {
        Component* component;
        const nlohmann::json* fields;
        std::string path;
    };

    std::shared_ptr<GameObject> BuildPlain(const nlohmann::json& node, const std::string& path,
                                           const std::string& defaultName);
    std::shared_ptr<GameObject> BuildInstance(const nlohmann::json& node, const std::string& path);
    // name, tag, layer, active, position, rotation, scale.
    void ApplyObjectKeys(GameObject& obj, const nlohmann::json& node, const std::string& path);
    void ApplyOverrides(GameObject& instance, const std::string& templateName,
                        const nlohmann::json& overrides, const std::string& path);
    void BuildComponents(GameObject& obj, const nlohmann::json& list, const std::string& path);
    void BuildChildren(GameObject& obj, const nlohmann::json& list, const std::string& path);
    std::shared_ptr<Component> BuildComponent(const nlohmann::json& entry, const std::string& path);
    // Reads field values into `c` now and remembers the entry for the references pass.
    void ReadFields(Component& c, const nlohmann::json& fields, const std::string& path,
                    const std::vector<std::string>& handled);

    ContentErrors& errors_;
    std::vector<std::string> knownTags_;
    std::vector<PendingFields> pending_;
    int depth_ = 0;  // object nodes being built right now
    bool reportedDepth_ = false;
};

}  // namespace eng
