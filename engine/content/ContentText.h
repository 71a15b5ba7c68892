// Reading content files as text and parsing them as JSON, with errors in content form.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class ContentErrors;

// The whole file as bytes; false when it cannot be opened or read.
bool ReadContentFile(const std::string& file, std::string& out);
// Parses strict JSON; on failure adds "malformed JSON at byte N: <what, with line and column>".
bool ParseContentJson(const std::string& text, ContentErrors& errors, nlohmann::json& out);

}  // namespace eng
