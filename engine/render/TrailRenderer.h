// A tapering strip behind a moving object. While `emitting`, the object's world position is
// recorded whenever it has moved `minVertexDistance` from the last point; points older than
// `time` seconds (scaled time) are dropped. The strip runs from the oldest point to the object's
// current position, its width and colour going from start (newest) to end (oldest).
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class TrailRenderer : public Renderer {
    ENG_COMPONENT(TrailRenderer)

    float time = 0.5f;
    float startWidth = 0.2f;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float minVertexDistance = 0.05f;
    bool emitting = true;

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("time", time);
        v("startWidth", startWidth);
        v("endWidth", endWidth);
        v("startColor", startColor);
        v("endColor", endColor);
        v("minVertexDistance", minVertexDistance);
        v("emitting", emitting);
    }

    // Drops every recorded point (after a teleport).
    void Clear() { points_->clear(); }
    // Recorded world positions, oldest first.
    std::vector<Vec3> Positions() const;
    size_t positionCount() const { return points_->size(); }

    void OnEnable() override;
    void Simulate(float dt) override;
    void Draw(DrawList& list, const RenderContext& ctx) override;

private:
    struct Point {
        Vec3 pos;
        float age;
    };
    Runtime<std::vector<Point>> points_;
};

}  // namespace eng
