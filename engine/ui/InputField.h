// A single-line text entry.
//
// A click focuses the field (it becomes the selected control); while focused, text typed this
// frame (Input::InjectText, SDL text input) is appended, Backspace removes the last character,
// and Return or Escape end the editing. A press anywhere else, or the field going inactive,
// also ends it; only Return, Escape and presses elsewhere fire onEndEdit.
//
// Text is UTF-8 and counted in characters (code points). Bytes that are not valid UTF-8 become
// U+FFFD, control characters are dropped (the field is one line). `characterLimit` 0 means no
// limit; characters past the limit are dropped. Content types: Standard takes anything,
// IntegerNumber takes digits and one leading '-', Alphanumeric takes ASCII letters and digits;
// other characters are dropped.
//
// `textComponent` shows the text (with a "|" caret while focused); `placeholder` is enabled while
// the text is empty.
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace eng {

ENG_ENUM(InputContentType, Standard, IntegerNumber, Alphanumeric)

class InputField : public Selectable {
    ENG_COMPONENT(InputField)

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    InputContentType contentType = InputContentType::Standard;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    void Reflect(FieldVisitor& v) override {
        Selectable::Reflect(v);
        v("text", text_);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
        v("characterLimit", characterLimit);
        v("contentType", contentType);
    }

    const std::string& text() const { return text_; }
    // Replaces the text (filtered by content type and limit), then fires onValueChanged and
    // onEndEdit with the result: what typing the text and confirming it does.
    void SetText(const std::string& utf8);
    // Replaces the text (filtered) without events.
    void SetTextWithoutNotify(const std::string& utf8);
    bool isFocused() const { return *focused_; }
    void ActivateInputField();
    // Ends editing; fires onEndEdit when the field was focused.
    void DeactivateInputField();

    // `current` filtered and extended by `typed` under the field's rules (exposed for tests).
    std::string Filtered(const std::string& current, const std::string& typed) const;
    static size_t CharacterCount(const std::string& utf8);

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnUiClick(const PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

private:
    void Refresh();
    void Type(const std::string& utf8);
    void Backspace();
    std::string text_;
    Runtime<bool> focused_;
    Runtime<bool> ending_;
};

}  // namespace eng
