/*
 * Keeps one table for the whole process: the layer names and a bit matrix in which bit b of row a
 * tells whether layers a and b collide. Name lookups turn into masks for queries, while physics
 * reads the matrix and watches its version to learn when contacts must be filtered again.
 */
#include "engine/physics/Layers.h"

#include <array>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct LayerTable {
    std::array<std::string, Layers::kCount> names;
    std::array<uint32_t, Layers::kCount> collides;
    uint64_t version = 1;
    LayerTable() { Defaults(); }
    void Defaults() {
        for (auto& n : names)
            n.clear();
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        collides.fill(~0u);
        // Counts on instead of going back to 1, so a Reset also shows up as a change.
        ++version;
    }
};

LayerTable& Table() {
    static LayerTable t;
    return t;
}

bool InRange(int i) {
    return i >= 0 && i < Layers::kCount;
}

}  // namespace

void Layers::Define(int index, const std::string& name) {
    if (!InRange(index)) {
        Log::Error("Layers: layer number " + std::to_string(index) + " is out of range 0.." +
                   std::to_string(kCount - 1) + "; '" + name + "' not defined");
        return;
    }
    Table().names[index] = name;
}

int Layers::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them,
    // layer 3 by default.
    if (name.empty()) return -1;
    const auto& names = Table().names;
    for (int i = 0; i < kCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int index) {
    return InRange(index) ? Table().names[index] : std::string();
}

uint32_t Layers::GetMask(std::initializer_list<std::string> names) {
    uint32_t mask = 0;
    for (const auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (const auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

void Layers::SetCollision(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        Log::Error("Layers: collision pair " + std::to_string(a) + "/" + std::to_string(b) +
                   " is out of range");
        return;
    }
    LayerTable& t = Table();
    if (collide) {
        // Both rows are written to keep the matrix symmetric: for the pair 4/5, row 4 changes bit
        // 5 and row 5 changes bit 4.
        t.collides[a] |= 1u << b;
        t.collides[b] |= 1u << a;
    } else {
        t.collides[a] &= ~(1u << b);
        t.collides[b] &= ~(1u << a);
    }
    ++t.version;
}

bool Layers::Collides(int a, int b) {
    // Layers out of range are read as layer 0 here, while SetCollision rejects them.
    return (Table().collides[Clamp(a)] >> Clamp(b)) & 1u;
}

uint32_t Layers::CollisionMask(int layer) {
    return Table().collides[Clamp(layer)];
}

uint64_t Layers::MatrixVersion() {
    return Table().version;
}

void Layers::Reset() {
    Table().Defaults();
}

}  // namespace eng
