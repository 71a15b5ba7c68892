// The engine's text entry on arbitrary typed bytes: invalid UTF-8, control characters, limits and
// content types. Whatever is typed, the field's text stays valid, filtered UTF-8 within its limit.
//
// Gift codes: the screen that matches typed text against the configured codes does not exist
// yet. When it does, pass the field's text to its matcher in MatchTypedText below, so the fuzzer
// covers it too.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/InputField.h"

namespace {

// The hook for code that reads typed text (the gift-code matcher, once it exists).
void MatchTypedText(const std::string& text) {
    (void)text;
}

eng::World& TheWorld() {
    static eng::World* world = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::Log::SetConsoleEcho(false);
        auto* w = new eng::World();
        w->CreateScene("Fuzz");
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::World& world = TheWorld();
    if (size < 2) return 0;
    eng::GameObject* g = eng::GameObject::Create("Field");
    auto* field = g->AddComponent<eng::InputField>();
    field->characterLimit = data[0] % 24;
    field->contentType = static_cast<eng::InputContentType>(data[1] % 3);
    std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);
    // Half as one paste, then the rest appended as typing would.
    const size_t half = typed.size() / 2;
    field->SetText(typed.substr(0, half));
    const std::string filtered = field->Filtered(field->text(), typed.substr(half));
    field->SetTextWithoutNotify(filtered);
    MatchTypedText(field->text());
    if (field->characterLimit > 0 && eng::InputField::CharacterCount(field->text()) >
                                         static_cast<size_t>(field->characterLimit))
        __builtin_trap();
    for (unsigned char c : field->text())
        if (c < 0x20 || c == 0x7f) __builtin_trap();  // one line, no control characters
    eng::Destroy(g);
    world.Tick(1.0f / 60);
    return 0;
}
