// Writes the generated art sets of every level: for each "Level_OP2_<n>.json" in the templates
// folder, "Level_<n>.json" and "Level_OP3_<n>.json" (see ArtSets.h). The frames are authored per
// set and left alone. Run it after editing a level:
//   pinheist_artsets content/templates
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/artsets/ArtSets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pinheist_artsets TEMPLATES_DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    if (!fs::is_directory(dir)) {
        std::cerr << "pinheist_artsets: not a folder: " << dir << "\n";
        return 1;
    }
    int written = 0, failed = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!artsets::IsGeneratedFrom(name)) continue;
        const std::string suffix = name.substr(std::string(artsets::kDefaultPrefix).size());
        std::ifstream in(entry.path());
        nlohmann::json level = nlohmann::json::parse(in, nullptr, false);
        if (level.is_discarded()) {
            std::cerr << "pinheist_artsets: " << entry.path() << " is not valid JSON; skipped\n";
            ++failed;
            continue;
        }
        for (const auto& set : artsets::GeneratedSets()) {
            std::ofstream out(dir / (set.prefix + suffix));
            out << artsets::FileText(artsets::Recolour(level, set));
            ++written;
        }
    }
    std::cout << "pinheist_artsets: wrote " << written << " levels\n";
    return failed ? 1 : 0;
}
