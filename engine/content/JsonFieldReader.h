// Reads reflected fields (components, configuration assets, records) from a JSON object.
//
// A file is read in two passes. The values pass reads every plain value and every asset name and
// reports the keys no field consumed. The references pass runs once the whole file is built and
// only resolves object and component references, so they may point forward in the file and into
// nested template instances.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentErrors.h"
#include "engine/core/Reflect.h"

namespace eng {

class JsonFieldReader final : public FieldVisitor {
public:
    enum class Pass { Values, References };
    // Finds the object a reference path names in the file being read; nullptr when none.
    using ObjectResolver = std::function<GameObject*(const std::string& path)>;

    // Without a resolver, object and component references are errors (configuration assets).
    JsonFieldReader(ContentErrors& errors, Pass pass, const ObjectResolver* resolver = nullptr);

    // Visits `reflect` against the JSON object `object` found at `path`. In the values pass, keys
    // that no field read are reported as unknown, except the ones in `handled` (read by the
    // caller). `owner` names the type in those messages.
    void Read(const nlohmann::json& object, const std::string& path,
              const std::function<void(FieldVisitor&)>& reflect, const std::vector<std::string>& handled = {},
              const std::string& owner = {});

    void Visit(const char* name, int& v) override;
    void Visit(const char* name, float& v) override;
    void Visit(const char* name, bool& v) override;
    void Visit(const char* name, std::string& v) override;
    void Visit(const char* name, Vec2& v) override;
    void Visit(const char* name, Vec3& v) override;
    void Visit(const char* name, Quat& v) override;
    void Visit(const char* name, Color& v) override;
    void Visit(const char* name, Rect& v) override;
    void VisitEnum(const char* name, int& value, const EnumInfo& info) override;
    void VisitObjectRef(const char* name, Ref<GameObject>& ref) override;
    void VisitComponentRef(const char* name, ComponentRefSlot& slot, const char* typeName) override;
    void VisitAsset(const char* name, AssetSlot& slot) override;
    bool BeginObject(const char* name) override;
    void EndObject() override;
    size_t BeginArray(const char* name, size_t current) override;
    void EndArray() override;
    void BeginElement(size_t index) override;
    void EndElement() override;

    // Largest magnitude of a number in content (not finite values are refused as well).
    static constexpr double kMaxNumber = 100000;
    // True when `j` is a number, or an array holding one, that is not finite or beyond kMaxNumber.
    static bool IsOutOfRange(const nlohmann::json& j);
    static std::string OutOfRangeMessage();

    // Value parsers shared with the object builder (node placement keys). Each returns false
    // when `j` has the wrong shape, leaving `out` unchanged.
    static bool ReadVec3(const nlohmann::json& j, Vec3& out, float defaultZ = 0);  // [x,y] or [x,y,z]
    static bool ReadEuler(const nlohmann::json& j, Vec3& out);                     // [x,y,z] or z
    static bool ReadColor(const nlohmann::json& j, Color& out);

private:
    struct Frame {
        const nlohmann::json* node = nullptr;  // null: absent or of the wrong type (skipped)
        std::string path;
        std::vector<std::string> used;  // object keys read so far
        const nlohmann::json* element = nullptr;
        std::string elementPath;
    };

    // The JSON value for field `name` of the current object (or the current array element when
    // `name` is null); nullptr when absent.
    const nlohmann::json* Lookup(const char* name, std::string& path);
    // Like Lookup, but only in the values pass.
    const nlohmann::json* Value(const char* name, std::string& path);
    void ReportUnused(const Frame& f, const std::vector<std::string>& handled, const std::string& owner);
    void Error(const std::string& path, const std::string& message) { errors_.Add(path, message); }
    void OutOfRange(const std::string& path);

    ContentErrors& errors_;
    Pass pass_;
    const ObjectResolver* resolver_;
    std::vector<Frame> stack_;
};

}  // namespace eng
