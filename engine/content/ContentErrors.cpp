/*
 * Collects the error lines of one content file, each starting with the file's label, and builds
 * the JSON pointers that locate them.
 */
#include "engine/content/ContentErrors.h"

#include "engine/core/Log.h"

namespace eng {

void ContentErrors::Add(const std::string& jsonPath, const std::string& message) {
    lines_.push_back(file_ + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message);
}

void ContentErrors::AddGeneral(const std::string& message) {
    lines_.push_back(file_ + ": " + message);
}

void ContentErrors::LogAll() const {
    for (const auto& l : lines_)
        Log::Error(l);
}

std::string ContentErrors::Summary() const {
    if (lines_.empty()) return file_ + ": no errors";
    if (lines_.size() == 1) return lines_.front();
    return file_ + ": " + std::to_string(lines_.size()) + " errors (first: " + lines_.front() + ")";
}

std::string JsonPointerAppend(const std::string& base, const std::string& key) {
    std::string out = base;
    out += '/';
    for (char c : key) {
        // Escaping keeps a key that contains a slash from reading as two levels: key "a/b" under
        // "/x" gives "/x/a~1b". Going through the key once means the '~' of an escape is not
        // escaped again.
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPointerAppend(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

}  // namespace eng
