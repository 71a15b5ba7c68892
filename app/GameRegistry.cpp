// Linked into the game library so that every component type of the game registers by name
// even when nothing else references its translation unit.
namespace pinheist {
void LinkGameComponents() {}
}  // namespace pinheist
