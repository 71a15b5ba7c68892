// Named messages: a component type registers member functions under a name, and
// SendMessage calls that name on every live component of an object that has it. Animation
// clip events use this ("OnAnimationDone", "Shoot" …).
//
//   class Fading : public eng::Component {
//       ENG_COMPONENT(Fading)
//       void OnAnimationDone();
//   };
//   ENG_MESSAGE(Fading, OnAnimationDone);   // in the .cpp file
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace eng {

class GameObject;

class Messages {
public:
    using Handler = void (*)(Component*, const std::string& arg);
    // Registers `handler` for components of dynamic type `typeName` under `message`.
    static bool Register(const char* typeName, const char* message, Handler handler);
    // Calls `message` on every live component of `target` that handles it; returns how many did.
    static int Send(GameObject* target, const std::string& message, const std::string& arg = {});
    static bool Handles(const Component* c, const std::string& message);
};

namespace detail {
template <class T, void (T::*M)()>
void CallMessage(Component* c, const std::string&) {
    (static_cast<T*>(c)->*M)();
}
template <class T, void (T::*M)(const std::string&)>
void CallMessageArg(Component* c, const std::string& a) {
    (static_cast<T*>(c)->*M)(a);
}
}  // namespace detail

}  // namespace eng

// A message without an argument.
#define ENG_MESSAGE(Type, Method)                                             \
    static const bool Type##_##Method##_message_ = ::eng::Messages::Register( \
        Type::kTypeName, #Method, &::eng::detail::CallMessage<Type, &Type::Method>)
// A message that takes the event's string argument.
#define ENG_MESSAGE_ARG(Type, Method)                                         \
    static const bool Type##_##Method##_message_ = ::eng::Messages::Register( \
        Type::kTypeName, #Method, &::eng::detail::CallMessageArg<Type, &Type::Method>)
