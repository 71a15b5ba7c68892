#include "gameplay/Pin.h"

#include <cmath>
#include <string>

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Character.h"
#include "gameplay/PinClip.h"

namespace {

// Authored speeds at or below zero would make a pull last forever; such a pin pulls at this one.
constexpr float kFallbackSpeed = 2;

float DistanceXY(eng::Vec3 a, eng::Vec3 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

void Pin::Reflect(eng::FieldVisitor& v) {
    // "type" names the component in content, so the label is authored as "pinType".
    v("pinType", type);
    v("state", state);
    v("speed", speed);
    v("pinLength", pinLength);
    v("startPosition", startPosition);
    v("endPosition", endPosition);
    v("isKeyPin", isKeyPin);
    v("forceStopMovingCharacter", forceStopMovingCharacter);
    v("forceMovingDirection", forceMovingDirection);
    v("pinBody", pinBody);
    v("pinTail", pinTail);
    v("railway", railway);
}

void Pin::OnCreate() {
    ReDrawPin();
}

void Pin::ReDrawPin() {
    if (pinBody) {
        eng::Transform& body = pinBody->transform();
        eng::Vec3 scale = body.localScale();
        scale.y = pinLength * kBodyScalePerLength;
        body.SetLocalScale(scale);
        eng::Vec3 pos = body.localPosition();
        pos.x = pinLength;
        body.SetLocalPosition(pos);
    }
    if (pinTail) pinTail->transform().SetLocalPosition({pinLength * 2 + 0.05f, 0, -0.011f});
    if (railway) LayOutRailway();
}

void Pin::LayOutRailway() {
    if (!startPosition || !endPosition) {
        eng::Log::Error("Pin " + name() + ": the rail needs both markers; it is left as authored");
        return;
    }
    const eng::Vec3 start = startPosition->transform().position();
    const eng::Vec3 end = endPosition->transform().position();
    eng::GameObject* holder = railway->gameObject()->parent();
    if (holder && DistanceXY(start, end) > 0) holder->transform().SetUp(end - start);
    railway->railwayLength = DistanceXY(start, end);
    railway->transform().SetPosition((start + end) * 0.5f);
    if (railway->railwayHead2) railway->railwayHead2->transform().SetPosition(end);
    if (railway->railwayHead1) railway->railwayHead1->transform().SetPosition(start);
    if (eng::GameObject* body = railway->railwayBody.get()) {
        eng::Vec3 scale = body->transform().localScale();
        scale.z = railway->railwayLength * kRailScalePerLength;
        body->transform().SetLocalScale(scale);
        if (eng::GameObject* bodyParent = body->parent()) {
            // Euler angles come back in [0, 360); a rail pointing straight down reads as 180
            // up to rounding, so the comparison allows for that.
            const float holderZ = holder ? holder->transform().localEulerAngles().z : 0.0f;
            const bool upsideDown = std::fabs(holderZ - 180.0f) < 1e-3f;
            bodyParent->transform().SetLocalEulerAngles(upsideDown ? eng::Vec3{0, 0, 0}
                                                                   : eng::Vec3{0, 180, 0});
        }
    }
}

void Pin::OnStart() {
    _collider2D = GetComponent<eng::Collider2D>();
    if (!_collider2D) eng::Log::Error("Pin " + name() + " has no 2D collider and cannot be touched");
    const eng::Vec3 here = transform().position();
    if (!startPosition || !endPosition)
        eng::Log::Error("Pin " + name() + " is missing its " + (startPosition ? "end" : "start") +
                        " marker; that end stays at the pin's position");
    _startWorldPosition = startPosition ? startPosition->transform().position() : here;
    _endWorldPosition = endPosition ? endPosition->transform().position() : here;
    if (railway) railway->gameObject()->SetParent(gameObject()->parent(), true);
    transform().SetPosition(_startWorldPosition);
    gameObject()->SetTag("Ground");
}

void Pin::OnPointerPress() {
    KeyPinStep();
}

bool Pin::PullAllowed() {
    return GameManager::Instance && GameManager::Instance->allowMovingPin;
}

void Pin::SetPullAllowed(bool allowed) {
    if (GameManager::Instance) GameManager::Instance->allowMovingPin = allowed;
}

void Pin::ReArmAfterPress() {
    SetPullAllowed(true);
}

void Pin::PlaySound(SoundType sound) {
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(sound);
}

void Pin::KeyPinStep() {
    if (!GameManager::IsPlaying() || !isKeyPin) return;
    isKeyPin = false;
    Level* level = LevelManager::Current();
    Character* main = level ? level->mainCharacter.get() : nullptr;
    if (!main) {
        eng::Log::Error("Pin " + name() + ": key pin pulled but the level has no main character to start");
        return;
    }
    main->OnChangeMovingDirection(main->currentMovingDirection, true);
}

float Pin::PullDuration(float pullSpeed) const {
    if (!(pullSpeed > 0)) {
        eng::Log::Error("Pin " + name() + ": speed " + std::to_string(pullSpeed) +
                        " is not above 0; pulling at " + std::to_string(kFallbackSpeed));
        pullSpeed = kFallbackSpeed;
    }
    const eng::Vec3 start = startPosition ? startPosition->transform().position() : _startWorldPosition;
    const eng::Vec3 end = endPosition ? endPosition->transform().position() : _endWorldPosition;
    return DistanceXY(start, end) * 0.5f / pullSpeed;
}

void Pin::TouchAnswer() {
    eng::GameObject* handle = gameObject()->FindChild("Handle");
    const eng::Vec3 at =
        (handle ? handle->transform().position() : transform().position()) + eng::Vec3{0, 0, -0.5f};
    // The spark belongs to the level, not to the pin: a pin that leaves must not take it along.
    if (FxManager::Instance) {
        eng::GameObject* holder = gameObject()->parent();
        FxManager::Instance->SpawnFxNamed(kSparkTemplate, at, holder ? &holder->transform() : nullptr, 1);
    }

    StopWobble();
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        eng::GameObject* part = gameObject()->child(i);
        if (part->GetComponentInChildren<eng::Renderer>(true))
            _wobbleParts->push_back({part, part->transform().localPosition()});
    }
    if (_wobbleParts->empty()) return;
    // Across the shaft in the pin's own frame: the local y of its children.
    _wobble = eng::TweenFloat(
        *this, [] { return 0.0f; },
        [this](float t) {
            const float offset = kWobbleAmplitude * (1 - t) * std::sin(t * 3.14159265f * 5);
            for (const WobblePart& w : *_wobbleParts)
                if (eng::GameObject* part = w.part.get())
                    part->transform().SetLocalPosition(w.rest + eng::Vec3{0, offset, 0});
        },
        1.0f, kWobbleDuration);
    (*_wobble)->SetEase(eng::Ease::Linear).OnComplete([this] { StopWobble(); });
}

void Pin::StopWobble() {
    if (*_wobble) {
        eng::TweenPtr running = *_wobble;
        _wobble = nullptr;
        running->Kill();
    }
    // Every part goes back to exactly where it rested.
    for (const WobblePart& w : *_wobbleParts)
        if (eng::GameObject* part = w.part.get()) part->transform().SetLocalPosition(w.rest);
    _wobbleParts->clear();
}

eng::Vec3 Pin::PullDirection() const {
    eng::Vec3 dir = _endWorldPosition - _startWorldPosition;
    dir.z = 0;
    const float len = std::hypot(dir.x, dir.y);
    if (len > 1e-5f) return dir * (1 / len);
    // Markers at the same place give no direction: towards the handle, the way the pin art
    // points a pull.
    const eng::Vec3 right = transform().right();
    return eng::Vec3{-right.x, -right.y, 0};
}

void Pin::ClipToLevel() {
    if (*_clipped) return;
    *_clipped = true;
    pinclip::Cut cut;
    if (pinclip::FindCut(*this, PullDirection(), cut)) pinclip::Attach(*this, cut);
}

void Pin::LeaveAfterPull(float slideDuration) {
    if (*_leave) (*_leave)->Kill();
    const eng::Vec3 dir = PullDirection();
    // The whole pin passes its end place: from the handle ring to the tail tip, in world units.
    const float along = (pinLength * 2 + 0.05f + 0.16f + 0.6f) * std::fabs(transform().lossyScale().x);
    // The art fades on the way, so the pin is out of sight also where no wall covers it (a pin
    // pulled inside the level, or a wide screen that shows beyond the frame).
    struct Tint {
        eng::Ref<eng::Renderer> renderer;
        eng::Color color, outline;
    };
    auto tints = std::make_shared<std::vector<Tint>>();
    for (eng::Renderer* r : gameObject()->GetComponentsInChildren<eng::Renderer>(true)) {
        auto* shape = dynamic_cast<eng::ShapeRenderer*>(r);
        tints->push_back({r, r->color, shape ? shape->outlineColor : eng::Color{}});
    }
    auto from = std::make_shared<eng::Vec3>();
    _leave = eng::TweenFloat(
        *this,
        [this, from] {
            *from = transform().position();
            // Past its end marker the pin no longer takes part in physics: sliding on, its
            // kinematic body would shove whatever stands in the wall's way.
            for (eng::Collider2D* c : gameObject()->GetComponents<eng::Collider2D>())
                c->SetEnabled(false);
            return 0.0f;
        },
        [this, from, dir, along, tints](float t) {
            // Ease in: it starts from rest at the end marker and speeds into the wall.
            transform().SetPosition(*from + dir * (along * t * t));
            const float keep = t < 0.4f ? 1.0f : std::max(0.0f, 1 - (t - 0.4f) / 0.6f);
            for (const Tint& tint : *tints)
                if (eng::Renderer* r = tint.renderer.get()) {
                    r->color = tint.color.WithAlpha(tint.color.a * keep);
                    if (auto* shape = dynamic_cast<eng::ShapeRenderer*>(r))
                        shape->outlineColor = tint.outline.WithAlpha(tint.outline.a * keep);
                }
        },
        1.0f, kLeaveDuration);
    (*_leave)->SetEase(eng::Ease::Linear).SetDelay(slideDuration + kLeaveHold).OnComplete([this] {
        StopWobble();
        eng::Log::Info("Pin " + name() + " left the level");
        gameObject()->SetActive(false);
    });
}
