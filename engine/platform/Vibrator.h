// The device vibrator. There is no motor on the machines this build runs on, so every accepted
// request is recorded (the runner and tests drain them); on the desktop kind it is logged too.
// Requests are recorded as "Vibrate pulse <ms> ms" and "Vibrate pattern <off>,<on>,..." (with
// " repeat <i>" appended when the pattern loops).
#pragma once

#include <string>
#include <vector>

namespace eng {

class Vibrator {
public:
    // One pulse; lengths of zero or less are refused with an error line.
    static void Pulse(int milliseconds);
    // Alternating off and on lengths in milliseconds, starting with an off length. `repeat` is the
    // index to loop back to, or -1 to play once. An empty pattern, a negative length or a repeat
    // index outside the pattern is refused with an error line.
    static void Pattern(std::vector<int> offOnMs, int repeat = -1);
    // Requests since the last drain, oldest first.
    static std::vector<std::string> DrainRequests();
};

}  // namespace eng
