/*
 * Counts a label toward a target with a routine. Increase and Decrease work from nextValue, the
 * latest target, while CountRoutine starts from _value, the number on show, so awards that arrive
 * during a count add up without a jump. Count stops the earlier routine before it starts another,
 * since both would write _value.
 */
#include "ui/TextCounter.h"

#include <cstdlib>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

void TextCounter::Reflect(eng::FieldVisitor& v) {
    v("text", text);
    v("duration", duration);
    v("numberPerDuration", numberPerDuration);
    v("prefix", prefix);
    v("Value", _value);
    v("nextValue", nextValue);
    v("targetValue", targetValue);
}

std::string TextCounter::FormatN0(int value) {
    // Widened before the sign is dropped, because the lowest int, -2147483648, has no positive
    // counterpart in int.
    const long long wide = value;
    const std::string digits = std::to_string(std::llabs(wide));
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A comma follows a digit when the digits left form whole groups of three: in 1234 that is
        // after the 1, with three left.
        const size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return wide < 0 ? "-" + out : out;
}

void TextCounter::Show(int value) {
    if (eng::Text* label = text.get()) label->SetText(prefix + FormatN0(value));
}

void TextCounter::Initialize(int value) {
    _value = value;
    nextValue = value;
    targetValue = value;
    if (!text) text = GetComponent<eng::Text>();
    if (!text) {
        eng::Log::Error("TextCounter " + gameObject()->name() + ": no label to show the number in");
        return;
    }
    Show(value);
    try {
        eng::GameObject* row = text->gameObject()->parent();
        eng::HorizontalLayoutGroup* layout = row ? row->GetComponent<eng::HorizontalLayoutGroup>() : nullptr;
        if (layout) {
            // Place the row now with the new text, then restart the group so it lays out again.
            eng::RectTransform::FrameOf(row);
            layout->SetEnabled(false);
            layout->SetEnabled(true);
        }
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("TextCounter: layout refresh failed: ") + e.what());
    }
}

// Targets saturate at the ends of the int range: a count past the coin limit stops at the limit.
void TextCounter::Increase(int addedValue) {
    // A label showing 40 on its way to 100 that gains 50 now heads for 150, not 90.
    Count(eng::SaturatingAdd(nextValue, addedValue));
}

void TextCounter::Decrease(int value) {
    // Widening before the negation keeps the lowest int from overflowing.
    Count(eng::SaturatingAdd(nextValue, -static_cast<long long>(value)));
}

void TextCounter::Count(int target) {
    if (*_thread) {
        eng::StopRoutine(*_thread);
        _thread = eng::RoutineHandle{};
    }
    if (!gameObject()->activeInHierarchy()) {
        // A hidden label cannot run a routine: it takes the end value at once.
        nextValue = target;
        _value = target;
        Show(target);
        return;
    }
    _thread = eng::StartRoutine(this, CountRoutine(target));
}

eng::Routine TextCounter::CountRoutine(int target) {
    nextValue = target;
    const int start = _value;
    const bool up = target >= start;
    const long long distance = std::llabs(static_cast<long long>(target) - start);
    if (distance == 0) {
        Show(target);
        co_return;
    }
    const int steps = numberPerDuration > 0 ? numberPerDuration : 1;
    // Integer division leaves a remainder: from 0 to 100 in 30 steps moves by 3, shows 90 after
    // the last step, and the lines after the loop land on 100. A distance of 7 would give 0, so it
    // moves by 1 and ends after 7 steps.
    long long stepSize = distance / steps;  // may exceed the int range for a single step
    if (stepSize == 0) stepSize = 1;
    const float wait = duration / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        _value = eng::SaturatingAdd(_value, up ? stepSize : -stepSize);
        Show(_value);
        co_await eng::WaitForSeconds(wait);
        // Checked after the wait, so the routine still counts as running while its last number has
        // its turn on show.
        if (up ? _value >= target : _value <= target) co_return;
    }
    _value = target;
    Show(target);
}

void TextCounter::Reset() {
    if (eng::Text* label = text.get()) label->SetText("0");
}
