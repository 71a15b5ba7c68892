// The sound catalogue. SoundManager's clip list is indexed by these values, so it holds one clip
// per entry in exactly this order (34 clips, 0 to 33).
#pragma once

#include <string>

#include "engine/core/Reflect.h"

ENG_ENUM(SoundType, BG_SOUND_DEFAULT, BG_SOUND_INGAME, WIN, LEVEL_COMPLETED, LOSE, CLICK_ON_BUTTON,
         BREAK_WALL, CAR_HORN, POLICE_HIT, HURAAAA, DIE_BY_THORN_TRAP, BOMB_EXPLOSED, PULL_PIN, OPEN_DOOR,
         TAP_TO_PLAY, RESCUE_GIRL_SUCCESS, JUMPING_INTO_CAR, PICK_UP_BASE_BALL_BAT, PURCHASE_COMPLETED,
         BUILDING_SELECTION, BG_CITY_1_VILLA, BG_CITY_2_RESORT, REWARD, BUILD_SUCCESS, THORN_TRAP, PIN_NORMAL,
         MONEY_COLLECT, OPEN_CHEST, DOG_ATTACK, DOG_DIE, FIRE_BULLET, BEAR_TRAP, CITY_TUT_START,
         CITY_HELLO_VOICE)

// Number of catalogue entries.
inline constexpr int kSoundTypeCount = 34;

// The entry's name ("WIN"), or its number for a value outside the catalogue ("40").
inline std::string SoundTypeName(SoundType type) {
    const int value = static_cast<int>(type);
    if (value >= 0 && value < kSoundTypeCount) return ToString(type);
    return std::to_string(value);
}
