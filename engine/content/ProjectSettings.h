// Project-wide settings of the content root, read from project.json: physics layer names, layer
// pairs that never collide, the sorting layer order and the list of tags.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class ContentErrors;

struct ProjectSettings {
    std::map<int, std::string> layers;                                  // number -> name
    std::vector<std::pair<std::string, std::string>> ignoreCollisions;  // layer names
    std::vector<std::string> sortingLayers;                             // back to front; empty: keep
    std::vector<std::string> tags;                                      // empty: any tag is accepted

    // Reads the settings from JSON text; false (errors added) when the text is broken.
    bool Parse(const std::string& text, ContentErrors& errors);
    // Names the layers, switches the ignored pairs off and orders the sorting layers; false
    // (errors added) when a pair names an unknown layer.
    bool Apply(ContentErrors& errors) const;
};

}  // namespace eng
