// The one list of sound files the synthesizer renders. The index in kCatalogue is the game's
// sound id; the file on disk is `<file>.wav`. Header-only so tests can check the rendered
// folder against the same list.
#pragma once

#include <array>
#include <string_view>

namespace synth {

struct CatalogueEntry {
    std::string_view file;  // file name without extension
    bool loop;              // background tunes loop seamlessly
};

inline constexpr std::array<CatalogueEntry, 34> kCatalogue = {{
    {"bg_sound_default", true},        // 0
    {"bg_sound_ingame", true},         // 1
    {"win", false},                    // 2
    {"level_completed", false},        // 3
    {"lose", false},                   // 4
    {"click_on_button", false},        // 5
    {"break_wall", false},             // 6
    {"car_horn", false},               // 7
    {"police_hit", false},             // 8
    {"huraaaa", false},                // 9
    {"die_by_thorn_trap", false},      // 10
    {"bomb_explosed", false},          // 11
    {"pull_pin", false},               // 12
    {"open_door", false},              // 13
    {"tap_to_play", false},            // 14
    {"rescue_girl_success", false},    // 15
    {"jumping_into_car", false},       // 16
    {"pick_up_base_ball_bat", false},  // 17
    {"purchase_completed", false},     // 18
    {"building_selection", false},     // 19
    {"bg_city_1_villa", true},         // 20
    {"bg_city_2_resort", true},        // 21
    {"reward", false},                 // 22
    {"build_success", false},          // 23
    {"thorn_trap", false},             // 24
    {"pin_normal", false},             // 25
    {"money_collect", false},          // 26
    {"open_chest", false},             // 27
    {"dog_attack", false},             // 28
    {"dog_die", false},                // 29
    {"fire_bullet", false},            // 30
    {"bear_trap", false},              // 31
    {"city_tut_start", false},         // 32
    {"city_hello_voice", false},       // 33
}};

// UI sounds that are not part of the game's sound list.
inline constexpr std::array<CatalogueEntry, 2> kExtras = {{
    {"pop", false},
    {"whoosh", false},
}};

}  // namespace synth
