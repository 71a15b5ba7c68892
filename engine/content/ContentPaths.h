// Where content files are found: the content root (set by --content, else $PINHEIST_CONTENT,
// else the source tree's content/), then the build's generated files (rendered sounds).
#pragma once

#include <string>
#include <vector>

namespace eng {

class ContentPaths {
public:
    static void SetRoot(const std::string& dir);
    static const std::string& Root();
    static const std::string& GeneratedRoot();
    // The first existing file for a path relative to the roots ("templates/PinNormal.json");
    // empty when none exists. Paths that climb out of the roots ("..") are refused.
    static std::string Find(const std::string& relative);
    // Every file with `extension` (".json") directly in `folder` of every root, names without
    // the extension, sorted and without duplicates.
    static std::vector<std::string> List(const std::string& folder, const std::string& extension);
};

}  // namespace eng
