// Keeps the renderers of one object tree together in the draw order: every live renderer on the
// group's object or below it is drawn as one unit, placed among the other renderers and groups
// by the group's own sorting layer, sortingOrder and world z (then by the order the groups were
// created, so two groups that tie never interleave). Inside the group its renderers sort as
// usual by their own layer, order, z and the order they became live. Groups nest: an inner
// group is one unit inside its outer group. Only the nearest enabled groups on the way up
// count; a renderer without one sorts on its own, as before.
//
// Screen-space renderers are not affected, and neither is the UI model view, which draws the
// models under it in an order of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {

class GameObject;
class Renderer;

class SortingGroup : public Component {
    ENG_COMPONENT(SortingGroup)

    std::string sortingLayer = "Default";
    int sortingOrder = 0;

    void Reflect(FieldVisitor& v) override {
        v("sortingLayer", sortingLayer);
        v("sortingOrder", sortingOrder);
    }
    void OnCreate() override;

    // Creation order of live groups (a copy gets its own when it is created).
    uint64_t serial() const { return *serial_; }

    // The nearest enabled group on `g` or one of its parents, or none.
    static SortingGroup* Of(const GameObject* g);

private:
    Runtime<uint64_t> serial_;
};

// Back-to-front draw order of world renderers given in the order they became live: by sorting
// layer, sortingOrder, world z (farther first), then live order; members of a sorting group stay
// together at the group's place (see SortingGroup).
std::vector<Renderer*> SortForDrawing(const std::vector<Renderer*>& renderers);

}  // namespace eng
