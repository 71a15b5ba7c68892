/*
 * Keeps the UTF-8 text of an entry field and edits it at its end. Setting, typing and enabling
 * pass the text through Filtered, and Refresh then copies the result to the label and toggles the
 * placeholder. Focus is requested from the EventSystem when there is one and set directly
 * otherwise. While focused_ holds, OnUpdate feeds the frame's input events to Type, Backspace and
 * DeactivateInputField in their order of arrival.
 */
#include "engine/ui/InputField.h"

#include <cstdint>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes UTF-8; every byte that does not start a valid, shortest-form sequence of a scalar
// value becomes U+FFFD.
std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        // The lead byte's high bits give the length; 0 marks bytes that cannot start a sequence,
        // such as a stray continuation byte.
        int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        // Checking the length first keeps the loop below from reading past the end of a truncated
        // sequence.
        bool ok = len > 0 && i + len <= n;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 gives 0, below the two-byte minimum 0x80), surrogates and
        // values beyond Unicode's range.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            // Skips a single byte so that a valid character right after a broken sequence
            // survives: E2 82 followed by 'a' gives two replacements and then 'a'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Expects a scalar value, which is what Decode yields; there is no check here. 0xE9 is split into
// 3 and 0x29 and written as C3 A9.
void Encode(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsControl(uint32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}
bool IsDigit(uint32_t cp) {
    return cp >= '0' && cp <= '9';
}
bool IsAsciiLetter(uint32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
}

}  // namespace

size_t InputField::CharacterCount(const std::string& utf8) {
    return Decode(utf8).size();
}

// Both strings run through the same rules with one shared count, so the limit and the leading '-'
// apply to the joined text. For an integer field, "12" extended by "-3" gives "123". A negative
// limit acts like 0.
std::string InputField::Filtered(const std::string& current, const std::string& typed) const {
    std::string out;
    size_t count = 0;
    auto add = [&](uint32_t cp) {
        if (IsControl(cp)) return;
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) return;
        switch (contentType) {
            case InputContentType::Standard:
                break;
            case InputContentType::IntegerNumber:
                // The count covers accepted characters, so "a-5" still yields "-5".
                if (!IsDigit(cp) && !(cp == '-' && count == 0)) return;
                break;
            case InputContentType::Alphanumeric:
                if (!IsDigit(cp) && !IsAsciiLetter(cp)) return;
                break;
        }
        Encode(cp, out);
        ++count;
    };
    for (uint32_t cp : Decode(current))
        add(cp);
    for (uint32_t cp : Decode(typed))
        add(cp);
    return out;
}

void InputField::Refresh() {
    // The caret goes into the label's copy and not into text_, so events and text() do not carry
    // it.
    if (Text* t = textComponent.get()) t->text = *focused_ ? text_ + "|" : text_;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::SetTextWithoutNotify(const std::string& utf8) {
    text_ = Filtered({}, utf8);
    Refresh();
}

void InputField::SetText(const std::string& utf8) {
    SetTextWithoutNotify(utf8);
    // The copy gives both events the same value even if an onValueChanged listener changes the
    // text.
    std::string v = text_;
    onValueChanged.Invoke(v);
    onEndEdit.Invoke(v);
}

void InputField::Type(const std::string& utf8) {
    std::string next = Filtered(text_, utf8);
    // Input that was filtered out entirely or hit the limit fires no event.
    if (next == text_) return;
    text_ = std::move(next);
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
    // whole.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
        --i;
    text_.erase(i);
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (EventSystem* es = EventSystem::current())
        es->SetSelected(this);
    else
        OnSelect();
}

void InputField::DeactivateInputField() {
    if (!*focused_) return;
    EventSystem* es = EventSystem::current();
    // Clearing the selection through the event system keeps it from still naming this field after
    // editing ends.
    if (es && es->selected() == this)
        es->SetSelected(nullptr);
    else
        OnDeselect();
}

void InputField::OnSelect() {
    focused_ = true;
    Refresh();
}

void InputField::OnDeselect() {
    if (!*focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns early and
    // onEndEdit does not fire twice.
    focused_ = false;
    Refresh();
    if (!*ending_) onEndEdit.Invoke(text_);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Reflect writes text_ directly, so loaded text meets the content type and limit here.
    text_ = Filtered({}, text_);
    Refresh();
}

void InputField::OnStart() {
    Refresh();
}

void InputField::OnDisable() {
    // Going inactive ends editing quietly: listeners may belong to objects being torn down.
    ending_ = true;
    Selectable::OnDisable();
    // Runs while ending_ is still set, so the caret goes away without an onEndEdit.
    if (*focused_) OnDeselect();
    ending_ = false;
}

void InputField::OnUiClick(const PointerEventData&) {
    ActivateInputField();
}

void InputField::OnUpdate() {
    Selectable::OnUpdate();
    if (!*focused_) return;
    for (const InputEvent& e : Input::eventsThisFrame()) {
        // An earlier event in this frame, or a listener it called, may have ended the editing; the
        // remaining events are then not typed.
        if (!*focused_) break;
        if (e.type == InputEvent::Type::Text) {
            Type(e.text);
        } else if (e.type == InputEvent::Type::KeyDown) {
            if (e.key == Key::Backspace) Backspace();
            // Held keys repeat for Backspace, but a repeat of Return or Escape does not end the
            // editing.
            if (!e.repeat && (e.key == Key::Return || e.key == Key::Escape)) DeactivateInputField();
        }
    }
}

}  // namespace eng
