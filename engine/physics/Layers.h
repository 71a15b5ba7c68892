// Physics layers: 32 named layers that every scene object sits on, and the matrix of layer pairs
// that collide. Colliders on two layers that do not collide never touch (no contacts, no
// trigger events); queries select layers with a bit mask (bit n = layer n).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;

    // Names layer `index` (an empty name clears it). Out-of-range indices give an error line.
    static void Define(int index, const std::string& name);
    // Same as Define; the name project settings use.
    static void SetName(int index, const std::string& name) { Define(index, name); }
    // The layer with this name (the lowest index if several share it), or -1.
    static int NameToLayer(const std::string& name);
    // The name of a layer, empty for unnamed or out-of-range layers.
    static std::string LayerToName(int index);
    // Mask with the bits of the named layers; unknown names are ignored.
    static uint32_t GetMask(std::initializer_list<std::string> names);
    static uint32_t GetMask(const std::vector<std::string>& names);

    // Collision matrix (symmetric, all pairs collide by default).
    static void SetCollision(int a, int b, bool collide);
    static bool Collides(int a, int b);
    // Bits of every layer that collides with `layer`.
    static uint32_t CollisionMask(int layer);
    // Bit of one layer in a mask (layers out of range count as layer 0).
    static uint32_t Bit(int layer) { return 1u << Clamp(layer); }
    // Changes whenever the matrix changes, so physics can refilter existing colliders.
    static uint64_t MatrixVersion();

    // Back to the default names and a matrix where everything collides.
    static void Reset();

private:
    static int Clamp(int layer) { return layer >= 0 && layer < kCount ? layer : 0; }
};

}  // namespace eng
