// A number label that counts to a new value in small steps instead of jumping (the coin balance,
// awards, prices). Numbers show as `prefix` followed by the number with "," group separators and
// no decimals ("+1,234").
//
// A count toward T from the shown value S takes at most `numberPerDuration` (N) steps of
// |T − S| / N (integer division, at least 1), each shown at once and followed by a wait of
// `duration` / N game seconds (resuming on the first frame after it); it ends as soon as the
// target is reached or passed, and after N steps it lands on T exactly. A new count stops the
// one in progress and starts from the number shown, so quick successive awards add up.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"

class TextCounter : public eng::Component {
    ENG_COMPONENT(TextCounter)

    // The label written to; when none is authored, the label on the same object (at Initialize).
    eng::Ref<eng::Text> text;
    // Game seconds a full count takes.
    float duration = 0.2f;
    // Steps of a full count.
    int numberPerDuration = 30;
    // Put before the number.
    std::string prefix;
    // Target of the latest count.
    int nextValue = 0;
    // Set by Initialize.
    int targetValue = 0;

    void Reflect(eng::FieldVisitor& v) override;

    // The number currently shown.
    int Value() const { return _value; }
    void SetValue(int value) { _value = value; }

    // Shows `value` at once (no count) and lets a row laid out by the label's parent adapt to the
    // new width. A count in progress is not stopped.
    void Initialize(int value);
    // Count(nextValue + addedValue).
    void Increase(int addedValue);
    // Count(nextValue − value).
    void Decrease(int value);
    // Stops the count in progress and counts toward `target`.
    void Count(int target);
    // Shows "0" (without prefix); the value is not changed.
    void Reset();
    eng::Text* Text() const { return text.get(); }

    // "N0": 1234567 → "1,234,567", -1500 → "-1,500".
    static std::string FormatN0(int value);

    bool counting() const { return eng::IsRoutineRunning(*_thread); }

private:
    eng::Routine CountRoutine(int target);
    void Show(int value);

    int _value = 0;
    eng::Runtime<eng::RoutineHandle> _thread;
};
