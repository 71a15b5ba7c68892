// Named assets loaded on demand through loaders registered per kind ("template", "config",
// "sprite", "sound", "controller", "font" …). Loaded assets are cached by kind and name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace eng {

class Assets {
public:
    // Returns the asset, or nullptr with `error` set ("no such asset", or the loader's message).
    using Loader = std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;
    static void RegisterLoader(const std::string& kind, Loader loader);
    static bool HasLoader(const std::string& kind);
    // Cached load; failures are not cached, so a fixed file loads on the next call.
    static std::shared_ptr<void> Load(const std::string& kind, const std::string& name,
                                      std::string* error = nullptr);
    template <class T>
    static std::shared_ptr<T> Get(const std::string& name, std::string* error = nullptr) {
        auto p = Load(AssetTraits<T>::kind, name, error);
        return p ? AssetTraits<T>::Cast(p) : nullptr;
    }
    // Stand-ins for optional assets whose file is missing or broken: a content file naming a
    // sprite, sound or font that cannot be loaded still loads, with an error line, and gets the
    // kind's fallback (a visible placeholder sprite, a silent clip, the bundled font) instead of
    // failing as a whole. `note` ends that error line ("drawing a placeholder"). Kinds without a
    // fallback (templates, configuration) stay errors.
    using FallbackMaker = std::function<std::shared_ptr<void>(const std::string& name)>;
    static void RegisterFallback(const std::string& kind, FallbackMaker maker, std::string note);
    // The kind's stand-in for `name`, or nullptr when the kind has none; `note` gets its note.
    static std::shared_ptr<void> Fallback(const std::string& kind, const std::string& name,
                                          std::string* note = nullptr);
    // Puts an asset in the cache under a name (tests, generated assets).
    static void Put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset);
    static void ClearCache();
    static void ClearAll();  // cache, loaders and fallbacks
};

// Configuration assets: data objects authored in content and read at run time.
class Asset : public Object {
public:
    virtual const char* TypeName() const = 0;
    virtual void Reflect(FieldVisitor&) {}
    std::string assetName;
};

class AssetRegistry {
public:
    using Factory = std::shared_ptr<Asset> (*)();
    static bool Register(const char* name, Factory f);
    static std::shared_ptr<Asset> Create(const std::string& name);
};

template <class T>
std::shared_ptr<Asset> MakeAsset() {
    return std::make_shared<T>();
}

// Put ENG_ASSET(ClassName) at the top of every configuration asset class body.
#define ENG_ASSET(ClassName)                             \
public:                                                  \
    static constexpr const char* kTypeName = #ClassName; \
    const char* TypeName() const override {              \
        return kTypeName;                                \
    }                                                    \
    inline static const bool kRegistered_ =              \
        ::eng::AssetRegistry::Register(#ClassName, &::eng::MakeAsset<ClassName>);

// Every configuration asset type is of kind "config"; the cast checks the concrete type.
template <class T>
requires std::is_base_of_v<Asset, T>
struct AssetTraits<T> {
    static constexpr const char* kind = "config";
    static std::shared_ptr<T> Cast(const std::shared_ptr<void>& p) {
        return std::dynamic_pointer_cast<T>(std::static_pointer_cast<Asset>(p));
    }
};

class GameObject;
// Templates: detached object trees; fields of type AssetRef<GameObject> name a template.
template <>
struct AssetTraits<GameObject> {
    static constexpr const char* kind = "template";
    static std::shared_ptr<GameObject> Cast(const std::shared_ptr<void>& p) {
        return std::static_pointer_cast<GameObject>(p);
    }
};

// Templates by name ("Level_OP2_12", "MainCharacter_3"); none when absent.
class Resources {
public:
    static std::shared_ptr<GameObject> LoadTemplate(const std::string& name);
};

}  // namespace eng
