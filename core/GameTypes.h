// Enumerations shared across the game. Each is declared with ENG_ENUM, so its values run from 0
// in declaration order and its member names are what content files and dumps use.
#pragma once

#include "engine/core/Reflect.h"

// Game flow.
ENG_ENUM(GameState, PREPARE, PLAYING, STOP)
ENG_ENUM(EndGameType, WIN, LOSE)
ENG_ENUM(WinType, Car, Girl, Door, Bonus)
ENG_ENUM(LevelType, ESCAPE, COMBAT, POWER, BONUS)

// Pins.
ENG_ENUM(PinType, ONE_TOUCH_ONLY, KEY, MOVING_LOOP, DRAGABLE)
ENG_ENUM(PinState, START_POS, MOVING, END_POS)
ENG_ENUM(PinDynamicType, HORIZONTAL, VERTICAL)

// Characters and police.
ENG_ENUM(MovingDirection, LEFT, RIGHT, NONE)
ENG_ENUM(MovingType, LOOK_FORWARD_TO_TARGET, PING_PONG_LEFT_RIGHT)
ENG_ENUM(LivingObjectState, LIVING, DEATH)
ENG_ENUM(AttackType, HAND, GUN)

// Haptics.
ENG_ENUM(VibrationType, NORMAL, LIGHT)

// Rewards and shop catalogues.
ENG_ENUM(GachaRewardType, MONEY, CHARACTER_SKIN, CAR_SKIN)
ENG_ENUM(DailyRewardType, MONEY, CHARACTER_SKIN)
ENG_ENUM(ChestType, Money, Special)
ENG_ENUM(GiftCodeType, Money, Skin, Car)
ENG_ENUM(ChracterSkinType, Normal, Daily, WatchAds, GiftCode)
ENG_ENUM(CarSkinType, Normal, WatchAds)
