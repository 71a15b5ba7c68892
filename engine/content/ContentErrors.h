// Errors found while reading one content file. Every line names the file and the JSON pointer of
// the offending value, so an author can go straight to it:
//   templates/Level_1.json: /children/2/components/0/size: expected an array of 2 numbers
#pragma once

#include <string>
#include <vector>

namespace eng {

class ContentErrors {
public:
    explicit ContentErrors(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // An error at a JSON pointer ("" is the whole document).
    void Add(const std::string& jsonPath, const std::string& message);
    // An error that has no JSON path (unreadable file, malformed text).
    void AddGeneral(const std::string& message);
    bool empty() const { return lines_.empty(); }
    size_t count() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Writes every line to the error log.
    void LogAll() const;
    // One line for a caller that reports the failure elsewhere ("templates/X.json: 3 errors").
    std::string Summary() const;

private:
    std::string file_;
    std::vector<std::string> lines_;
};

// JSON pointer building: keys are escaped ('~' -> "~0", '/' -> "~1").
std::string JsonPointerAppend(const std::string& base, const std::string& key);
std::string JsonPointerAppend(const std::string& base, size_t index);

}  // namespace eng
