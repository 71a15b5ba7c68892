// A TrueType face loaded once from a file and opened at each pixel size on demand. Text is drawn
// from cached runs: one white texture per (size, line of text), tinted by the vertex colour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawList.h"

struct _TTF_Font;

namespace eng {

class Texture;

class Font : public Object {
public:
    ~Font() override;

    // Reads a font file; nullptr with `error` set when it is missing or not a usable font.
    static std::shared_ptr<Font> Open(const std::string& path, std::string* error = nullptr);
    // The "font" asset loader: content/fonts/NAME.ttf, else the system DejaVu folder's
    // NAME.ttf; "default" is DejaVuSans-Bold.
    static std::shared_ptr<Font> Load(const std::string& name, std::string* error = nullptr);
    // The "default" font through the asset cache (nullptr if even that is missing).
    static std::shared_ptr<Font> Default();

    const std::string& path() const { return path_; }
    std::string name;

    // Face at a pixel size (clamped to 1..512); nullptr if it cannot be opened.
    _TTF_Font* Face(int pixelSize);
    // Distance between baselines of consecutive lines, and the height of one line's pixels.
    int LineSkip(int pixelSize);
    int Height(int pixelSize);

    struct Run {
        std::shared_ptr<Texture> texture;  // null for an empty line
        int w = 0, h = 0;                  // pixels
    };
    // One line of text rasterised in white at `pixelSize` (cached).
    const Run& GetRun(int pixelSize, const std::string& line);
    // Width and height of (multi-line) text at a fractional pixel size.
    Vec2 Measure(float sizePx, const std::string& utf8);

    // Number of cached runs (they are dropped all at once past a bound).
    size_t cachedRuns() const { return runs_.size(); }

    // Splits text on '\n' (a trailing '\r' of each line is dropped).
    static std::vector<std::string> SplitLines(const std::string& utf8);

private:
    Font() = default;
    std::string path_;
    std::shared_ptr<std::vector<uint8_t>> data_;
    std::map<int, _TTF_Font*> faces_;
    std::map<std::pair<int, std::string>, Run> runs_;
};

}  // namespace eng
