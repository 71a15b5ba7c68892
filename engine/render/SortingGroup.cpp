#include "engine/render/SortingGroup.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"

namespace eng {

namespace {

uint64_t g_nextGroupSerial = 0;

// One step of a draw key: a group or the renderer itself, compared field by field.
struct KeyStep {
    int layer;
    int order;
    float z;
    int kind;  // 0 renderer, 1 group: keeps the comparison of a group with a renderer consistent
    uint64_t seq;

    bool operator<(const KeyStep& o) const {
        if (layer != o.layer) return layer < o.layer;
        if (order != o.order) return order < o.order;
        if (z != o.z) return z > o.z;  // farther first
        return std::tie(kind, seq) < std::tie(o.kind, o.seq);
    }
};

struct Keyed {
    Renderer* r;
    std::vector<KeyStep> key;  // outermost group first, the renderer last
};

}  // namespace

void SortingGroup::OnCreate() {
    serial_ = ++g_nextGroupSerial;
}

SortingGroup* SortingGroup::Of(const GameObject* g) {
    for (; g; g = g->parent())
        for (SortingGroup* s : g->GetComponents<SortingGroup>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

std::vector<Renderer*> SortForDrawing(const std::vector<Renderer*>& renderers) {
    // The chain of groups above an object, outermost first; looked up once per object.
    std::unordered_map<const GameObject*, std::vector<KeyStep>> chains;
    auto chainOf = [&chains](const GameObject* start) -> const std::vector<KeyStep>& {
        if (auto it = chains.find(start); it != chains.end()) return it->second;
        std::vector<KeyStep> chain;
        for (SortingGroup* s = SortingGroup::Of(start); s; s = SortingGroup::Of(s->gameObject()->parent()))
            chain.push_back({SortingLayers::Index(s->sortingLayer), s->sortingOrder,
                             s->transform().position().z, 1, s->serial()});
        std::reverse(chain.begin(), chain.end());
        return chains.emplace(start, std::move(chain)).first->second;
    };
    std::vector<Keyed> items;
    items.reserve(renderers.size());
    for (size_t k = 0; k < renderers.size(); ++k) {
        Renderer* r = renderers[k];
        Keyed item{r, chainOf(r->gameObject())};
        item.key.push_back({SortingLayers::Index(r->sortingLayer), r->sortingOrder,
                            r->transform().position().z, 0, static_cast<uint64_t>(k)});
        items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end());
    });
    std::vector<Renderer*> out;
    out.reserve(items.size());
    for (const Keyed& item : items)
        out.push_back(item.r);
    return out;
}

}  // namespace eng
