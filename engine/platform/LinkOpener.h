// Opens a web link in the desktop's browser.
// Only http:// and https:// links (scheme in any case) with a host and without spaces or control
// characters are accepted; anything else is refused with an error line. The link goes to
// `xdg-open` as a single argument, started directly (no shell is involved) and reaped in the
// background. In headless mode nothing is started: the link is logged ("Open link: <url>") and
// recorded for DrainOpened().
#pragma once

#include <string>
#include <vector>

namespace eng {

class LinkOpener {
public:
    // True when the link was accepted and handed on (or recorded, headless). A browser that fails
    // later, after xdg-open has started, is not reported.
    static bool Open(const std::string& url);
    static void SetHeadless(bool headless);
    static bool IsHeadless();
    // Links opened in headless mode since the last drain, oldest first.
    static std::vector<std::string> DrainOpened();
    // The acceptance rule on its own; on refusal `reason` says why.
    static bool IsAcceptable(const std::string& url, std::string* reason = nullptr);
};

}  // namespace eng
