// The generated art sets stay in step with the default levels, and recolouring touches only the
// palette colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/artsets/ArtSets.h"

namespace fs = std::filesystem;

// Checks recolouring on a hand-made JSON tree and the rule that picks source levels by file name,
// then applies both to the content folder. There each default level is recoloured afresh for every
// generated set and compared with that set's file as parsed JSON, so the layout of the text does
// not matter.
TEST(ArtSets, RecolourMapsPaletteColoursOnly) {
    // The colours and the Level_OP3_ prefix expected below belong to this entry, so reordering the
    // sets breaks the test.
    const auto& set = artsets::GeneratedSets().at(1);
    const nlohmann::json level = {
        {"color", "#8ab17d"},
        {"children", {{{"outlineColor", "#4E7345"}, {"color", "#8AB17D80"}, {"name", "#8AB17D-ish"}}}},
        {"other", "#123456"},
        {"frame", {{"template", "Level_OP2_Frame"}}},
        {"size", {1, 2}}};
    const nlohmann::json out = artsets::Recolour(level, set);
    EXPECT_EQ(out["color"], "#3C4657");
    EXPECT_EQ(out["children"][0]["outlineColor"], "#1E2530");
    EXPECT_EQ(out["children"][0]["color"], "#3C465780");   // alpha kept
    EXPECT_EQ(out["children"][0]["name"], "#8AB17D-ish");  // not a colour
    EXPECT_EQ(out["other"], "#123456");
    EXPECT_EQ(out["frame"]["template"], "Level_OP3_Frame");  // the set's own shared pieces
    EXPECT_EQ(out["size"], level["size"]);
}

TEST(ArtSets, OnlyDefaultLevelsAreGeneratedFrom) {
    for (const auto& [file, generated] :
         std::vector<std::pair<std::string, bool>>{{"Level_OP2_7.json", true},
                                                   {"Level_OP2_Frame.json", false},
                                                   {"Level_7.json", false},
                                                   {"Level_OP2_7.json.bak", false},
                                                   {"Level_OP2_.json", false}})
        EXPECT_EQ(artsets::IsGeneratedFrom(file), generated) << file;
}

TEST(ArtSets, GeneratedLevelFilesMatchTheDefaultSet) {
    const fs::path dir = fs::path(PINHEIST_SOURCE_CONTENT) / "templates";
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!artsets::IsGeneratedFrom(name)) continue;
        // What follows the default prefix: "Level_OP2_7.json" leaves "7.json", and a set with the
        // prefix Level_OP3_ then expects "Level_OP3_7.json".
        const std::string suffix = name.substr(std::string(artsets::kDefaultPrefix).size());
        std::ifstream in(entry.path());
        const nlohmann::json level = nlohmann::json::parse(in);
        for (const auto& set : artsets::GeneratedSets()) {
            const fs::path generated = dir / (set.prefix + suffix);
            // Asserted, because parsing the empty stream of a missing file would throw instead of
            // showing this hint.
            ASSERT_TRUE(fs::exists(generated))
                << generated << " missing: run pinheist_artsets content/templates";
            std::ifstream gin(generated);
            EXPECT_EQ(nlohmann::json::parse(gin), artsets::Recolour(level, set))
                << generated << " is out of date: run pinheist_artsets content/templates";
        }
    }
}
