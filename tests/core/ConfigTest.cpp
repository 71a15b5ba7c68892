/*
 * Checks the game's config types at two levels: the classes by themselves, and the JSON files
 * shipped in the config folder. The class tests run without a world and compare reflected field
 * names, default values and the level shuffle. The content tests use a fixture that builds a world
 * first, load a file through LoadContent, and then check the rules that tie its values together,
 * such as ranges, counts and uniqueness. A change to a config class or to its file has to satisfy
 * both groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ChestRoomConfig.h"
#include "core/CityConfig.h"
#include "core/DailyRewardConfig.h"
#include "core/GachaConfig.h"
#include "core/GameConfig.h"
#include "core/GiftCodeConfig.h"
#include "core/LevelLoopingConfig.h"
#include "core/ShopConfig.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/Random.h"

namespace {

// Records every field name a Reflect call visits, fields of nested records as "outer.inner".
class NameRecorder : public eng::FieldVisitor {
public:
    std::vector<std::string> names;

    // The overloads record the name and leave the referenced value untouched, so recording does
    // not alter the object.
    void Visit(const char* n, int&) override { Add(n); }
    void Visit(const char* n, float&) override { Add(n); }
    void Visit(const char* n, bool&) override { Add(n); }
    void Visit(const char* n, std::string&) override { Add(n); }
    void VisitEnum(const char* n, int&, const eng::EnumInfo&) override { Add(n); }
    void VisitAsset(const char* n, eng::AssetSlot&) override { Add(n); }
    // The record's own name is added before it is pushed, so it is listed ahead of its fields:
    // "rewardReplaceCarSkin", then "rewardReplaceCarSkin.type". A nameless record pushes "[]" so
    // that every push has a matching pop. Returning true lets the visit go on into the fields.
    bool BeginObject(const char* n) override {
        Add(n);
        path_.push_back(n ? n : "[]");
        return true;
    }
    void EndObject() override { path_.pop_back(); }
    // Returning the current size keeps the array at its length. On a fresh config the lists are
    // empty, so a list contributes its own name and nothing below it.
    size_t BeginArray(const char* n, size_t current) override {
        Add(n);
        return current;
    }

private:
    // Names of the records now open, outermost first. BeginObject and EndObject must stay paired,
    // since popping an empty vector is undefined.
    std::vector<std::string> path_;

    void Add(const char* n) {
        if (!n) return;  // array elements carry no name
        std::string p;
        for (const auto& s : path_)
            p += s + ".";
        names.push_back(p + n);
    }
};

// Works for any type whose Reflect takes a visitor. The value is a non-const reference because
// visitors receive fields by reference.
template <class T>
std::vector<std::string> FieldsOf(T& value) {
    NameRecorder r;
    value.Reflect(r);
    return r.names;
}

using Names = std::vector<std::string>;

// Vectors are compared position by position, so a renamed field, a changed order or an added field
// fails. Spelling counts as well: "buidingName" has to match the class letter for letter.
TEST(ConfigReflect, FieldsInDeclarationOrder) {
    GameConfig game;
    EXPECT_EQ(FieldsOf(game),
              (Names{"debugLevel", "WinningMoneyMax", "WinningMoneyMin",
                     "WinningMoneyMultipleAfterWatchVideo", "iPhoneXCamPosY", "iPhone7PlusCamPosY"}));

    // The two replacement rewards are single records and expand into their fields, unlike
    // gachaRewardList, which is empty here.
    GachaConfig gacha;
    EXPECT_EQ(FieldsOf(gacha),
              (Names{"gachaRewardList", "maxRewardVideoToWatchEachDay", "maxFreeVideoEachDay",
                     "rewardReplaceCharacterSkin", "rewardReplaceCharacterSkin.type",
                     "rewardReplaceCharacterSkin.amountMin", "rewardReplaceCharacterSkin.amountMax",
                     "rewardReplaceCharacterSkin.rateNormal", "rewardReplaceCharacterSkin.rateAds",
                     "rewardReplaceCharacterSkin.image", "rewardReplaceCarSkin", "rewardReplaceCarSkin.type",
                     "rewardReplaceCarSkin.amountMin", "rewardReplaceCarSkin.amountMax",
                     "rewardReplaceCarSkin.rateNormal", "rewardReplaceCarSkin.rateAds",
                     "rewardReplaceCarSkin.image"}));

    CharacterSkin outfit;
    EXPECT_EQ(FieldsOf(outfit), (Names{"type", "skinName", "price", "avatar"}));
    CarSkin car;
    EXPECT_EQ(FieldsOf(car), (Names{"type", "carName", "price", "avatar"}));
    GiftCode gift;
    EXPECT_EQ(FieldsOf(gift), (Names{"code", "type", "icon", "amount"}));
    CityZone zone;
    EXPECT_EQ(FieldsOf(zone), (Names{"minLevelToUnlock", "zoneName", "listBuilding"}));
    Building building;
    EXPECT_EQ(FieldsOf(building), (Names{"buidingName", "listPrice", "listIcon"}));
    DailyRewardConfig daily;
    EXPECT_EQ(FieldsOf(daily), (Names{"listDailyRewards", "moneyIcon", "skinIcon"}));
    ChestRoomConfig chests;
    EXPECT_EQ(FieldsOf(chests), (Names{"chests", "moneyOutOfSkin"}));
    LevelLoopingConfig looping;
    EXPECT_EQ(FieldsOf(looping), (Names{"levelIdBeforeLoop", "excludeLevels", "shuffledLevels"}));
}

// These are the values of a default-constructed object, before a file has been read. The shipped
// files are held to their own rules in the ConfigContent tests.
TEST(ConfigReflect, FreshAssetDefaults) {
    GameConfig game;
    EXPECT_FALSE(game.debugLevel);
    EXPECT_EQ(game.WinningMoneyMax, 20);
    EXPECT_EQ(game.WinningMoneyMin, 30);
    EXPECT_EQ(game.WinningMoneyMultipleAfterWatchVideo, 5);
    EXPECT_FLOAT_EQ(game.iPhoneXCamPosY, 0.75f);
    EXPECT_FLOAT_EQ(game.iPhone7PlusCamPosY, 0.5f);

    GachaConfig gacha;
    EXPECT_TRUE(gacha.gachaRewardList.empty());
    EXPECT_EQ(gacha.maxRewardVideoToWatchEachDay, 3);
    EXPECT_EQ(gacha.maxFreeVideoEachDay, 1);
}

// With levels 1 to 12 and exclusions 2, 5 and 40, ten levels remain. 40 lies outside the range and
// changes nothing, and the old entries 99 and 98 must be gone.
TEST(ConfigLevelLooping, ShuffleDealsEveryLevelOnceLeavingOutExcluded) {
    eng::Random::Seed(7);
    LevelLoopingConfig looping;
    looping.levelIdBeforeLoop = 12;
    looping.excludeLevels = {2, 5, 40};
    looping.shuffledLevels = {99, 98};

    std::vector<int>& result = looping.ShuffleLevels();
    // The returned reference is the member itself, so the shuffle is already stored in the config
    // when the call returns.
    EXPECT_EQ(&result, &looping.shuffledLevels);
    // Sorting a copy checks which levels were dealt without depending on their order.
    std::vector<int> sorted = result;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 3, 4, 6, 7, 8, 9, 10, 11, 12}));

    // Draws come from the seedable game generator, so a seed repeats the order.
    std::vector<int> first = result;
    // The order was copied into first because result refers to shuffledLevels, which the next call
    // refills. That call starts from a different old list than the first one did, so equal output
    // also shows that the old contents do not influence the draw.
    eng::Random::Seed(7);
    EXPECT_EQ(looping.ShuffleLevels(), first);

    // With every level excluded, the shuffle must end with an empty list.
    looping.excludeLevels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(looping.ShuffleLevels().empty());
}

// ---- authored content --------------------------------------------------------------------

// The shipped files name sprites (avatars, icons), whose loader comes with a world's renderer.
class ConfigContent : public ::testing::Test {
protected:
    // The cache is emptied first, so that each test reads its files anew, and the world must exist
    // before a config is loaded.
    void SetUp() override {
        eng::Assets::ClearCache();
        world_ = std::make_unique<eng::World>();
    }
    void TearDown() override {
        world_.reset();
        eng::Assets::ClearCache();
    }
    std::unique_ptr<eng::World> world_;
};

// The result is null both when loading fails and when the file holds another config type; in the
// second case the cast fails and the error text may say nothing about it. The failure is
// non-fatal, so callers assert on the pointer before using it.
template <class T>
std::shared_ptr<T> LoadContent(const std::string& name) {
    std::string error;
    auto asset = std::dynamic_pointer_cast<T>(eng::LoadConfigFile(name, error));
    EXPECT_TRUE(asset) << "config/" << name << ".json: " << error;
    return asset;
}

TEST_F(ConfigContent, EveryFileLoads) {
    const auto names = eng::ContentPaths::List("config", ".json");
    // Without this, a wrong content path would give an empty list and the loop would pass
    // unnoticed.
    EXPECT_FALSE(names.empty());
    for (const auto& name : names) {
        std::string error;
        EXPECT_TRUE(eng::LoadConfigFile(name, error)) << "config/" << name << ".json: " << error;
    }
}

TEST_F(ConfigContent, GameConfigAwardRange) {
    auto game = LoadContent<GameConfig>("GameConfig");
    ASSERT_TRUE(game);
    EXPECT_LT(game->WinningMoneyMin, game->WinningMoneyMax);
    // A minimum of 10 still pays 10 after rounding, while 9 would be rounded down to 0.
    EXPECT_GE(game->WinningMoneyMin, 10);  // the award is rounded down to tens
    EXPECT_GT(game->WinningMoneyMultipleAfterWatchVideo, 1);
}

TEST_F(ConfigContent, ShopCatalogues) {
    auto shop = LoadContent<ShopConfig>("ShopConfig");
    ASSERT_TRUE(shop);
    ASSERT_GE(shop->characterSkinList.size(), 12u);
    ASSERT_GE(shop->carSkinList.size(), 6u);  // car id 3 is the gift-code car
    // Captures the loaded shop by reference and counts the outfits of one type. The checks below
    // want at least one of each type they name.
    auto countOutfits = [&](ChracterSkinType t) {
        return std::count_if(shop->characterSkinList.begin(), shop->characterSkinList.end(),
                             [t](const CharacterSkin& s) { return s.type == t; });
    };
    EXPECT_GE(countOutfits(ChracterSkinType::Normal), 1);
    EXPECT_GE(countOutfits(ChracterSkinType::WatchAds), 1);
    EXPECT_GE(countOutfits(ChracterSkinType::Daily), 1);
    EXPECT_GE(countOutfits(ChracterSkinType::GiftCode), 1);
    auto countCars = [&](CarSkinType t) {
        return std::count_if(shop->carSkinList.begin(), shop->carSkinList.end(),
                             [t](const CarSkin& s) { return s.type == t; });
    };
    EXPECT_GE(countCars(CarSkinType::Normal), 1);
    EXPECT_GE(countCars(CarSkinType::WatchAds), 1);
    // Everything bought with coins past the free starter costs something.
    for (size_t i = 1; i < shop->characterSkinList.size(); ++i) {
        const auto& s = shop->characterSkinList[i];
        if (s.type == ChracterSkinType::Normal) {
            EXPECT_GT(s.price, 0) << "outfit " << i + 1;
        }
    }
    // Starts at 1 as well, leaving entry 0 out of the price rule. Types other than Normal are not
    // checked, so their price may be 0.
    for (size_t i = 1; i < shop->carSkinList.size(); ++i) {
        const auto& s = shop->carSkinList[i];
        if (s.type == CarSkinType::Normal) {
            EXPECT_GT(s.price, 0) << "car " << i + 1;
        }
    }
}

TEST_F(ConfigContent, GachaWheel) {
    auto gacha = LoadContent<GachaConfig>("GachaConfig");
    ASSERT_TRUE(gacha);
    EXPECT_EQ(gacha->gachaRewardList.size(), 8u);
    // The rates are summed per wheel mode and only have to be non-negative with a total above
    // zero. A total of 1 or 100 is not required, and single slots may have rate 0 as long as
    // another slot has weight.
    float normal = 0, ads = 0;
    for (const auto& g : gacha->gachaRewardList) {
        EXPECT_LE(g.amountMin, g.amountMax);
        EXPECT_GE(g.rateNormal, 0);
        EXPECT_GE(g.rateAds, 0);
        normal += g.rateNormal;
        ads += g.rateAds;
    }
    EXPECT_GT(normal, 0);
    EXPECT_GT(ads, 0);
    // A replacement must be money, so it can never be another skin. The minimum of 10 matches the
    // lower bound set for the winning award.
    for (const GachaReward* r : {&gacha->rewardReplaceCharacterSkin, &gacha->rewardReplaceCarSkin}) {
        EXPECT_EQ(r->type, GachaRewardType::MONEY);
        EXPECT_GE(r->amountMin, 10);
        EXPECT_LE(r->amountMin, r->amountMax);
    }
}

TEST_F(ConfigContent, DailyTrackAndChestRoom) {
    auto daily = LoadContent<DailyRewardConfig>("DailyRewardConfig");
    ASSERT_TRUE(daily);
    ASSERT_EQ(daily->listDailyRewards.size(), 7u);
    // Exactly one of the seven days gives an outfit; a second one fails as surely as none.
    EXPECT_EQ(std::count_if(daily->listDailyRewards.begin(), daily->listDailyRewards.end(),
                            [](const DailyReward& r) { return r.type == DailyRewardType::CHARACTER_SKIN; }),
              1);
    for (const auto& r : daily->listDailyRewards)
        EXPECT_GT(r.amount, 0);

    auto room = LoadContent<ChestRoomConfig>("ChestRoomConfig");
    ASSERT_TRUE(room);
    ASSERT_EQ(room->chests.size(), 9u);
    EXPECT_EQ(std::count_if(room->chests.begin(), room->chests.end(),
                            [](const Chest& c) { return c.type == ChestType::Special; }),
              1);
    // Only money chests need an amount; the special chest is not checked for one.
    for (const auto& c : room->chests)
        if (c.type == ChestType::Money) {
            EXPECT_GT(c.amount, 0);
        }
    EXPECT_GT(room->moneyOutOfSkin, 0);
}

TEST_F(ConfigContent, GiftCodes) {
    auto gifts = LoadContent<GiftCodeConfig>("GiftCodeConfig");
    ASSERT_TRUE(gifts);
    std::set<GiftCodeType> types;
    std::set<std::string> upper;
    // The sets span the whole list: types collects the kinds that occur, and upper holds the codes
    // already met in upper case.
    for (const auto& g : gifts->giftCodes) {
        types.insert(g.type);
        if (g.type == GiftCodeType::Money) {
            EXPECT_GT(g.amount, 0) << g.code;
        }
        // Codes match without regard to case: two codes equal in upper case would shadow each other.
        std::string u = g.code;
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // insert reports false when the value is already present. "Gift" and "GIFT" both become
        // "GIFT", so the second of them fails.
        EXPECT_TRUE(upper.insert(u).second) << g.code;
        EXPECT_FALSE(g.code.empty());
    }
    // A set drops repeats, so this counts distinct types, not codes: many money codes still count
    // as one.
    EXPECT_EQ(types.size(), 3u);
}

TEST_F(ConfigContent, CityZones) {
    auto city = LoadContent<CityConfig>("CityConfig");
    ASSERT_TRUE(city);
    ASSERT_GE(city->listZone.size(), 2u);
    for (size_t z = 0; z < city->listZone.size(); ++z) {
        const auto& zone = city->listZone[z];
        EXPECT_GE(zone.listBuilding.size(), 4u) << "zone " << z;
        // The first zone has no predecessor to compare with. Later thresholds must rise strictly:
        // 1, 10, 20 passes, while 1, 10, 10 fails.
        if (z > 0) {
            EXPECT_GT(zone.minLevelToUnlock, city->listZone[z - 1].minLevelToUnlock);
        }
        for (const auto& b : zone.listBuilding) {
            // Prices and icons are parallel lists, one entry per building step, so their lengths
            // must agree.
            EXPECT_EQ(b.listPrice.size(), b.listIcon.size()) << b.buidingName;
            // Negative prices are allowed as long as one step has a price of 0 or more. An empty
            // list fails too, since any_of over nothing is false.
            EXPECT_TRUE(std::any_of(b.listPrice.begin(), b.listPrice.end(), [](int p) { return p >= 0; }))
                << b.buidingName;
        }
    }
    // The city tutorial builds building 3 of the first zone with no way back: its first step is free.
    ASSERT_GE(city->listZone[0].listBuilding.size(), 4u);
    // Together with the size check before it, this guards the two index operations in the last
    // expectation.
    ASSERT_FALSE(city->listZone[0].listBuilding[3].listPrice.empty());
    EXPECT_EQ(city->listZone[0].listBuilding[3].listPrice[0], 0);
}

TEST_F(ConfigContent, LevelLoopingPerArtSet) {
    for (const char* name : {"LevelLoopingConfig", "LevelLoopingConfigOP2", "LevelLoopingConfigOP3"}) {
        auto looping = LoadContent<LevelLoopingConfig>(name);
        ASSERT_TRUE(looping) << name;
        EXPECT_GE(looping->levelIdBeforeLoop, 1) << name;
        EXPECT_FALSE(looping->shuffledLevels.empty()) << name;
        std::set<int> seen;
        for (int level : looping->shuffledLevels) {
            // Levels are numbered from 1, and levelIdBeforeLoop itself is still allowed.
            EXPECT_TRUE(level >= 1 && level <= looping->levelIdBeforeLoop) << name << " level " << level;
            // Each level may appear once, but the list need not be complete: gaps left by excluded
            // levels pass.
            EXPECT_TRUE(seen.insert(level).second) << name << " repeats " << level;
        }
    }
}

}  // namespace
