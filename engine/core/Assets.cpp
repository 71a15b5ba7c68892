/*
 * Holds the program-wide tables of loaders, cached assets and fallbacks, and a registry that
 * creates configuration assets by class name. Load tries the cache, then the kind's loader, and
 * stores what it gets. It does not turn to fallbacks by itself; a caller asks for one through
 * Fallback.
 */
#include "engine/core/Assets.h"

#include "engine/core/Log.h"

namespace eng {
namespace {

struct AssetState {
    std::map<std::string, Assets::Loader> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    std::map<std::string, std::pair<Assets::FallbackMaker, std::string>> fallbacks;
};

AssetState& S() {
    static AssetState s;
    return s;
}

// ENG_ASSET registers classes during static initialization, when a plain global map might not be
// constructed yet. A local static is built on first use.
std::map<std::string, AssetRegistry::Factory>& AssetFactories() {
    static std::map<std::string, AssetRegistry::Factory> f;
    return f;
}

}  // namespace

void Assets::RegisterLoader(const std::string& kind, Loader loader) {
    S().loaders[kind] = std::move(loader);
}
bool Assets::HasLoader(const std::string& kind) {
    return S().loaders.count(kind) != 0;
}

std::shared_ptr<void> Assets::Load(const std::string& kind, const std::string& name, std::string* error) {
    auto& s = S();
    auto key = std::make_pair(kind, name);
    // A hit needs no loader and leaves `error` untouched.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto lit = s.loaders.find(kind);
    std::string err;
    std::shared_ptr<void> asset;
    if (lit == s.loaders.end())
        err = "no loader for assets of kind '" + kind + "'";
    else
        asset = lit->second(name, err);
    if (!asset) {
        // The loader's own message takes precedence over this general one.
        if (err.empty()) err = "no " + kind + " named '" + name + "'";
        if (error) *error = err;
        return nullptr;
    }
    s.cache[key] = asset;
    return asset;
}

void Assets::RegisterFallback(const std::string& kind, FallbackMaker maker, std::string note) {
    S().fallbacks[kind] = {std::move(maker), std::move(note)};
}

std::shared_ptr<void> Assets::Fallback(const std::string& kind, const std::string& name, std::string* note) {
    auto& s = S();
    auto it = s.fallbacks.find(kind);
    if (it == s.fallbacks.end() || !it->second.first) return nullptr;
    std::shared_ptr<void> asset = it->second.first(name);
    if (asset && note) *note = it->second.second;
    return asset;
}

void Assets::Put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset) {
    S().cache[{kind, name}] = std::move(asset);
}

// Assets still held elsewhere live on, and the next Load may create a second object beside them.
void Assets::ClearCache() {
    S().cache.clear();
}
void Assets::ClearAll() {
    S().cache.clear();
    S().loaders.clear();
    S().fallbacks.clear();
}

bool AssetRegistry::Register(const char* name, Factory f) {
    // Registering a name again replaces the earlier factory.
    AssetFactories()[name] = f;
    return true;
}

std::shared_ptr<Asset> AssetRegistry::Create(const std::string& name) {
    auto it = AssetFactories().find(name);
    return it == AssetFactories().end() ? nullptr : it->second();
}

std::shared_ptr<GameObject> Resources::LoadTemplate(const std::string& name) {
    return Assets::Get<GameObject>(name);
}

}  // namespace eng
