/*
 * Lets components reach their object's data, tells the World when enabling or disabling changes
 * whether they run, and keeps the registry that creates them by type name.
 */
#include "engine/core/Component.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

// Needs an attached component; unlike name() and CompareTag, it has no answer for a missing
// object.
Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::name() const {
    static const std::string kNone;
    return gameObject_ ? gameObject_->name() : kNone;
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

// The flag is stored first. The World is called only if the object is active in the hierarchy, the
// component is not destroyed and live_ disagrees with the new flag.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroyed()) return;
    if (on && !live_)
        World::Get().MakeLive(this);
    else if (!on && live_)
        World::Get().MakeNotLive(this);
}

namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

bool ComponentRegistry::Register(const char* name, Factory f) {
    Factories()[name] = f;
    return true;
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& name) {
    return Factories().count(name) != 0;
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    // The map is sorted, so the names come out in order whatever the order of registration.
    for (auto& [k, v] : Factories())
        out.push_back(k);
    return out;
}

}  // namespace eng
