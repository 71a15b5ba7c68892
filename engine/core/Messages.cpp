/*
 * Dispatches by looking up a component's exact type name together with the message name, so a
 * handler registered for a base type is not found through a derived one.
 */
#include "engine/core/Messages.h"

#include <map>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {
namespace {
std::map<std::pair<std::string, std::string>, Messages::Handler>& Table() {
    // Built on first use because ENG_MESSAGE registers from static initialisers, whose order
    // across source files is unspecified.
    static std::map<std::pair<std::string, std::string>, Messages::Handler> t;
    return t;
}
}  // namespace

bool Messages::Register(const char* typeName, const char* message, Handler handler) {
    // Registering the same pair again replaces the earlier handler.
    Table()[{typeName, message}] = handler;
    return true;
}

bool Messages::Handles(const Component* c, const std::string& message) {
    return c && Table().count({c->TypeName(), message}) > 0;
}

int Messages::Send(GameObject* target, const std::string& message, const std::string& arg) {
    if (!target) return 0;
    // Collect first: a handler may add or remove components.
    std::vector<std::pair<Ref<Component>, Handler>> calls;
    for (auto& c : target->components()) {
        auto it = Table().find({c->TypeName(), message});
        if (it != Table().end()) calls.emplace_back(Ref<Component>(c.get()), it->second);
    }
    int n = 0;
    for (auto& [ref, h] : calls) {
        Component* c = ref.get();
        // Checked just before each call, since an earlier handler may have destroyed or disabled
        // this component.
        if (!c || !c->isActiveAndEnabled()) continue;
        h(c, arg);
        ++n;
    }
    return n;
}

}  // namespace eng
