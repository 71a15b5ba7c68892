/*
 * Moves an inhabitant round a loop of waypoints, on top of the pose handling it inherits. Enabling
 * rebuilds the list of points and puts the walker on the first; each update then either steps
 * towards the next point or, on arrival, advances the index and perhaps starts a break. The break
 * has no flag of its own: updates do nothing while the animator is in idle, and a delayed callback
 * sets the pose trigger that ends it.
 */
#include "city/CityCharaterWalk.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"

void CityCharaterWalk::Reflect(eng::FieldVisitor& v) {
    CityCharacter::Reflect(v);
    v("way", way);
    v("speed", speed);
    v("needBreak", needBreak);
}

void CityCharaterWalk::OnEnable() {
    CityCharacter::OnEnable();
    _points.clear();
    if (eng::GameObject* w = way.get())
        w->Walk([this, w](eng::GameObject* g) {
            if (g != w && g->activeInHierarchy()) _points.emplace_back(g);
            return true;
        });
    _nextPoint = 1;
    _nBreakPoint = 0;
    if (_points.empty()) {
        eng::Log::Error("CityCharaterWalk: " + gameObject()->name() + " has no waypoints");
        return;
    }
    transform().SetPosition(_points[0]->transform().position());
}

// asin covers only -90 to 90 degrees, so a negative dx is mirrored through pi; the factor converts
// to degrees and flips the sign. A step of (0, 1) gives -90 and one of (-1, 0) gives -180.
float CityCharaterWalk::FacingAngle(float dx, float dz) {
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0) return 0;
    const float a = std::asin(dz / length);
    return (dx < 0 ? static_cast<float>(M_PI) - a : a) * -57.29578f;
}

void CityCharaterWalk::OnUpdate() {
    // A walker needs two waypoints to have somewhere to go.
    if (_points.size() < 2) return;
    eng::Animator* animator = _animator.get();
    if (animator && animator->CurrentStateName() == "idle") return;
    if (_nextPoint >= static_cast<int>(_points.size())) _nextPoint = 0;
    eng::GameObject* next = _points[_nextPoint].get();
    if (!next) return;
    if ((transform().position() - next->transform().position()).SqrLength() < kArrivedSqrDistance) {
        _nextPoint = (_nextPoint + 1) % static_cast<int>(_points.size());
        // The count runs from 1 to 5 and wraps to 0 on the sixth arrival.
        _nBreakPoint = (_nBreakPoint + 1) % NUMBER_POINT_TO_BREAK;
        if (_nBreakPoint == 0 && needBreak && animator) {
            animator->SetTrigger("idle");
            eng::Ref<CityCharaterWalk> self(this);
            eng::Tween::Sequence()
                ->AppendInterval(kBreakSeconds)
                .AppendCallback([self] {
                    CityCharaterWalk* walker = self.get();
                    if (walker && walker->_animator)
                        walker->_animator->SetTrigger(walker->_triggers[static_cast<size_t>(walker->type)]);
                })
                .SetLink(*this);
        }
        return;
    }
    const eng::Vec3 from = transform().localPosition();
    const eng::Vec3 to = next->transform().localPosition();
    const eng::Vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles({e.x, FacingAngle(to.x - from.x, to.z - from.z), e.z});
    const eng::Vec3 d = to - from;
    const float distance = d.Length();
    const float step = speed * eng::Time::deltaTime();
    // A step that would reach or pass the point lands exactly on it, which is what lets the tiny
    // arrival distance be met.
    transform().SetLocalPosition(distance <= step || distance <= 0 ? to : from + d * (step / distance));
}
