// Lays screenshots out as one labelled contact sheet:
//   pinheist_contactsheet OUT.png "TITLE" COLUMNS THUMB_WIDTH IMAGE LABEL [IMAGE LABEL ...]
// Each image is scaled to THUMB_WIDTH (keeping its aspect) and drawn in a grid of COLUMNS with
// its label under it; a missing or unreadable image leaves a marked gap and is reported, and
// the sheet is still written (exit code 1 then, so a script notices).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// OpenFont pairs these two arrays by index, so each folder must stand at the same position as its
// font file. A further font needs an entry in both arrays and a higher loop bound.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/lato/", "/usr/share/fonts/truetype/dejavu/"};
const char* const kFontFiles[] = {"Lato-Black.ttf", "DejaVuSans-Bold.ttf"};

// Returns the first font that opens, in array order, or null when none does. DrawText accepts
// null, so the sheet is then drawn without text. The caller closes the font.
TTF_Font* OpenFont(int size) {
    for (int i = 0; i < 2; ++i) {
        const std::string path = std::string(kFontDirs[i]) + kFontFiles[i];
        if (TTF_Font* f = TTF_OpenFont(path.c_str(), size)) return f;
    }
    return nullptr;
}

// centreX is the middle of the text and y its top edge: a label 80 pixels wide centred on 100
// starts at 60.
void DrawText(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int centreX, int y,
              SDL_Color color) {
    if (!font || text.empty()) return;
    SDL_Surface* label = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    if (!label) return;
    SDL_Rect at{centreX - label->w / 2, y, label->w, label->h};
    SDL_BlitSurface(label, nullptr, sheet, &at);
    SDL_FreeSurface(label);
}

}  // namespace

int main(int argc, char** argv) {
    // Five fixed arguments, counting the program name, then whole pairs: argc 7 is one image, 9 is
    // two, and 8 is refused because a label is missing.
    if (argc < 7 || (argc - 5) % 2 != 0) {
        std::fprintf(stderr, "usage: %s OUT.png TITLE COLUMNS THUMB_WIDTH IMAGE LABEL [IMAGE LABEL ...]\n",
                     argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string title = argv[2];
    // atoi gives 0 for text that is not a number. The lower bounds keep columns, later a divisor,
    // above zero and the thumbnail wide enough for the fractions taken from it.
    const int columns = std::max(1, std::atoi(argv[3]));
    const int thumbW = std::max(16, std::atoi(argv[4]));
    struct Entry {
        std::string path, label;
    };
    std::vector<Entry> entries;
    for (int i = 5; i + 1 < argc; i += 2)
        entries.push_back({argv[i], argv[i + 1]});

    // SDL_Init(0) starts no subsystem: the sheet is composed in memory surfaces and needs no
    // window.
    if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "contactsheet: SDL start-up failed: %s\n", SDL_GetError());
        return 2;
    }
    // The thumbnails' height follows the first readable image (every shot of a run has one size).
    int thumbH = thumbW * 16 / 9;
    for (const Entry& e : entries)
        if (SDL_Surface* probe = IMG_Load(e.path.c_str())) {
            // A 1080x1920 shot at width 180 gives 320. If no image can be read, the 9:16 portrait
            // height set above stays.
            thumbH = thumbW * probe->h / std::max(1, probe->w);
            SDL_FreeSurface(probe);
            break;
        }
    // Spacing scales with the thumbnail: width 240 gives a gap of 20, a label band of 40 and a
    // title band of 80.
    const int gap = thumbW / 12, labelH = thumbW / 6, titleH = thumbW / 3;
    // Division rounded up: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    const int width = columns * thumbW + (columns + 1) * gap;
    const int height = titleH + rows * (thumbH + labelH + gap) + gap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) {
        std::fprintf(stderr, "contactsheet: no %dx%d sheet: %s\n", width, height, SDL_GetError());
        return 2;
    }
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x16, 0x1c, 0x2e, 0xff));
    TTF_Font* titleFont = OpenFont(titleH * 55 / 100);
    TTF_Font* labelFont = OpenFont(labelH * 62 / 100);
    DrawText(sheet, titleFont, title, width / 2, titleH / 5, SDL_Color{255, 255, 255, 255});

    int failures = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = gap + col * (thumbW + gap);
        const int y = titleH + row * (thumbH + labelH + gap);
        SDL_Rect cell{x, y, thumbW, thumbH};
        SDL_Surface* shot = IMG_Load(entries[i].path.c_str());
        if (shot) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(shot);
            if (rgba) {
                // Stretches the shot to fill the cell, so an image whose aspect differs from the
                // first readable one is distorted rather than cropped.
                SDL_BlitScaled(rgba, nullptr, sheet, &cell);
                SDL_FreeSurface(rgba);
            }
        } else {
            ++failures;
            std::fprintf(stderr, "contactsheet: %s: %s\n", entries[i].path.c_str(), IMG_GetError());
            SDL_FillRect(sheet, &cell, SDL_MapRGBA(sheet->format, 0x70, 0x20, 0x2a, 0xff));
            DrawText(sheet, labelFont, "missing", x + thumbW / 2, y + thumbH / 2 - labelH / 2,
                     SDL_Color{255, 220, 220, 255});
        }
        DrawText(sheet, labelFont, entries[i].label, x + thumbW / 2, y + thumbH + labelH / 8,
                 SDL_Color{255, 224, 102, 255});
    }
    const int saved = IMG_SavePNG(sheet, out.c_str());
    if (saved != 0) std::fprintf(stderr, "contactsheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
    SDL_FreeSurface(sheet);
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    if (titleFont) TTF_CloseFont(titleFont);
    if (labelFont) TTF_CloseFont(labelFont);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    // A sheet that could not be saved (2) outranks missing images (1).
    return saved != 0 ? 2 : (failures ? 1 : 0);
}
