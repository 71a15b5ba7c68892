/*
 * Turns font names into faces held in memory, and lines of text into cached white textures. Load
 * resolves a name to a path and passes it to Open, which reads the whole file; Face then opens
 * that buffer at most once per pixel size. Line metrics, measuring and GetRun all get their face
 * from Face, so they share its clamping and its handling of failed sizes. The face and run caches
 * are changed without a lock, so calls on one Font must not overlap.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace eng {
namespace {

// System font folders searched for a font name that no content folder has (the project's setup
// script installs the DejaVu and Lato families).
constexpr const char* kSystemFontDirs[] = {"/usr/share/fonts/truetype/dejavu/",
                                           "/usr/share/fonts/truetype/lato/"};
constexpr size_t kMaxRuns = 2048;

bool EnsureTtf(std::string* error) {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    return true;
}

int ClampSize(int px) {
    return std::clamp(px, 1, 512);
}

}  // namespace

// The faces are closed here, before the members are destroyed, so data_ still backs them. If the
// library has already been shut down they are left alone, since TTF_CloseFont needs it running.
Font::~Font() {
    if (!TTF_WasInit()) return;
    for (auto& [size, face] : faces_)
        if (face) TTF_CloseFont(face);
}

std::shared_ptr<Font> Font::Open(const std::string& path, std::string* error) {
    if (!EnsureTtf(error)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read font file '" + path + "'";
        return nullptr;
    }
    auto data = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>());
    std::shared_ptr<Font> font(new Font());
    font->path_ = path;
    font->data_ = std::move(data);
    // Opening one size makes the library parse the data, so a file that is not a font fails here
    // and not at the first draw. The face stays cached for size 16.
    if (!font->Face(16)) {
        if (error) *error = "'" + path + "' is not a usable font: " + TTF_GetError();
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& name, std::string* error) {
    std::string path = name.empty() ? std::string() : ContentPaths::Find("fonts/" + name + ".ttf");
    // A name containing a slash or backslash is looked up only through ContentPaths; the system
    // folders accept bare file names.
    if (path.empty() && !name.empty() && name.find('/') == std::string::npos &&
        name.find('\\') == std::string::npos) {
        // The alias applies only after the content lookup, so a fonts/default.ttf in a content
        // folder wins over the system face.
        const std::string fileName = (name == "default" ? "DejaVuSans-Bold" : name) + ".ttf";
        for (const char* dir : kSystemFontDirs) {
            // With an error_code, a folder that is not installed gives false instead of an
            // exception, and the search moves on.
            std::error_code ec;
            if (std::filesystem::is_regular_file(std::string(dir) + fileName, ec)) {
                path = std::string(dir) + fileName;
                break;
            }
        }
    }
    if (path.empty()) {
        if (error)
            *error = "font '" + name + "': no file fonts/" + name +
                     ".ttf in the content folders nor a system font of that name";
        return nullptr;
    }
    std::string err;
    auto font = Open(path, &err);
    if (!font) {
        if (error) *error = "font '" + name + "': " + err;
        return nullptr;
    }
    font->name = name;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    std::string error;
    std::shared_ptr<Font> f;
    if (Assets::HasLoader("font")) {
        f = Assets::Get<Font>("default", &error);
    } else {
        // The static is initialised once, so a failed load is not retried, and `error` is filled
        // only by the call that ran it.
        static std::shared_ptr<Font> fallback = Load("default", &error);
        f = fallback;
    }
    static bool reported = false;
    if (!f && !reported) {
        reported = true;  // text without a font stays invisible; say why once
        Log::Error("no default font: " + (error.empty() ? std::string("it failed to load earlier") : error));
    }
    return f;
}

_TTF_Font* Font::Face(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    if (auto it = faces_.find(pixelSize); it != faces_.end()) return it->second;
    if (!data_ || !EnsureTtf(nullptr)) return nullptr;
    // SDL does not copy this memory: every open face keeps reading from data_, which must stay
    // unchanged as long as the faces live.
    SDL_RWops* rw = SDL_RWFromConstMem(data_->data(), static_cast<int>(data_->size()));
    // The 1 gives `rw` to SDL_ttf, which closes it with the face, or at once if opening fails.
    TTF_Font* face = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (face) TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    // A null face is stored too, so a size that failed is not tried again on every call.
    faces_[pixelSize] = face;
    return face;
}

int Font::LineSkip(int pixelSize) {
    TTF_Font* f = Face(pixelSize);
    // Without a face the pixel size stands in, so callers still get a positive line advance.
    return f ? TTF_FontLineSkip(f) : ClampSize(pixelSize);
}

int Font::Height(int pixelSize) {
    TTF_Font* f = Face(pixelSize);
    return f ? TTF_FontHeight(f) : ClampSize(pixelSize);
}

// The reference points into runs_. Adding other runs leaves it valid, but a later call that
// empties the full cache does not, so use or copy it before asking for another run.
const Font::Run& Font::GetRun(int pixelSize, const std::string& line) {
    pixelSize = ClampSize(pixelSize);
    auto key = std::make_pair(pixelSize, line);
    if (auto it = runs_.find(key); it != runs_.end()) return it->second;
    if (runs_.size() >= kMaxRuns) runs_.clear();  // changing texts (timers, scores) must not pile up
    Run run;
    TTF_Font* f = Face(pixelSize);
    if (f && !line.empty()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) {
            run.texture = Texture::FromSurface(s);
            run.w = s->w;
            run.h = s->h;
            SDL_FreeSurface(s);
        } else {
            Log::Error("Font '" + name + "': cannot draw text: " + TTF_GetError());
        }
    }
    // Empty lines and failed renders are cached as runs without a texture, so a failure is logged
    // once per entry, not on each draw.
    return runs_.emplace(std::move(key), std::move(run)).first->second;
}

Vec2 Font::Measure(float sizePx, const std::string& utf8) {
    // Written as a negation so that NaN is rejected along with zero and negative sizes.
    if (!(sizePx > 0)) return {};
    const int px = ClampSize(static_cast<int>(std::lround(sizePx)));
    // Faces exist only at whole sizes, so the result is scaled back: size 10.4 measures at 10 with
    // unit 1.04, and a width of 50 becomes 52. Size 1024 measures at 512 with unit 2.
    const float unit = sizePx / static_cast<float>(px);
    TTF_Font* f = Face(px);
    if (!f) return {};
    const std::vector<std::string> lines = SplitLines(utf8);
    int width = 0;
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) width = std::max(width, w);
    }
    // SplitLines returns at least one line, so the subtraction cannot wrap. Three lines with a
    // skip of 19 and a height of 18 give 2 * 19 + 18 = 56.
    const int height = static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return {static_cast<float>(width) * unit, static_cast<float>(height) * unit};
}

// Empty text gives one empty line, and a final newline adds an empty last line: "a\r\nb\n" becomes
// "a", "b" and "".
std::vector<std::string> Font::SplitLines(const std::string& utf8) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace eng
