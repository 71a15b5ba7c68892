/*
 * Resolves relative content names against two roots, searching the content root before the
 * generated one, so a file in the first hides its namesake in the second. Names that are empty,
 * start with a slash or contain a ".." component give an empty result. The content root is chosen
 * on first use and can be replaced later, which changes what later lookups find.
 */
#include "engine/content/ContentPaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace eng {
namespace {
std::string& RootStorage() {
    static std::string root = [] {
        if (const char* env = std::getenv("PINHEIST_CONTENT"); env && *env) return std::string(env);
        return std::string(PINHEIST_SOURCE_CONTENT);
    }();
    return root;
}

bool SafeRelative(const std::string& rel) {
    // Joining a path that starts with a slash would discard the root in front of it. The loop
    // below compares whole components, so "a..b" passes and "a/../b" does not.
    if (rel.empty() || rel.front() == '/') return false;
    for (const auto& part : fs::path(rel))
        if (part == "..") return false;
    return true;
}
}  // namespace

void ContentPaths::SetRoot(const std::string& dir) {
    RootStorage() = dir;
}
const std::string& ContentPaths::Root() {
    return RootStorage();
}
const std::string& ContentPaths::GeneratedRoot() {
    static const std::string g = PINHEIST_GENERATED_CONTENT;
    return g;
}

std::string ContentPaths::Find(const std::string& relative) {
    if (!SafeRelative(relative)) return {};
    for (const std::string* root : {&Root(), &GeneratedRoot()}) {
        std::error_code ec;
        fs::path p = fs::path(*root) / relative;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

std::vector<std::string> ContentPaths::List(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    if (!SafeRelative(folder)) return out;
    for (const std::string* root : {&Root(), &GeneratedRoot()}) {
        std::error_code ec;
        for (auto it = fs::directory_iterator(fs::path(*root) / folder, ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == extension)
                out.push_back(it->path().stem().string());
        }
    }
    // unique drops only adjacent repeats, so the names must be sorted first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace eng
