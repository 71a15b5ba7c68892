// Writes reflected fields as content JSON, in the format the content reader takes back: state
// dumps, tools and round-trip checks. References are written as paths (see ContentPathOf), assets
// by name, enums by name, colours and rotations as arrays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"

namespace eng {

class Asset;

class JsonFieldWriter final : public FieldVisitor {
public:
    // The fields `reflect` visits, as one JSON object.
    nlohmann::json Write(const std::function<void(FieldVisitor&)>& reflect);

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

private:
    nlohmann::json& Put(const char* name, nlohmann::json value);
    std::vector<nlohmann::json*> stack_;
};

// The reference path of `target` as content writes it: for an object in a scene, its root's
// name followed by the names down to it ("Level/StartPos"); for an object of a detached tree
// (a template), the path from the tree's root ("." for the root itself, "Pins/Pin (1)").
std::string ContentPathOf(const GameObject* target);

// A component as a content component entry: {"type": ..., "enabled": false when disabled, fields…}.
nlohmann::json ToJson(Component& component);
// A configuration asset as a content config file: {"type": ..., fields…}.
nlohmann::json ToJson(Asset& asset);
// An object and its descendants as a content object node (placement keys only where they differ
// from the defaults).
nlohmann::json ToJson(GameObject& object);
// A record (any type with a Reflect(FieldVisitor&) member) as a JSON object.
template <class T>
nlohmann::json RecordToJson(T& record) {
    JsonFieldWriter w;
    return w.Write([&](FieldVisitor& v) { record.Reflect(v); });
}

}  // namespace eng
