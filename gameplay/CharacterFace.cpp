/*
 * Chooses one expression per frame from the state of the character, officer or girl above it in
 * the hierarchy, and shows the child object of that name. Refresh advances the blink clock, lets
 * Decide pick, hands the result to Show and then turns the stars of a dizzy face. The owner is
 * only read, never changed. An expression set through Hold comes before everything the owner's
 * state would give.
 */
#include "gameplay/CharacterFace.h"

#include <cmath>
#include <cstdint>

#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"
#include "gameplay/TargetGirl.h"

namespace {

constexpr FaceExpression kAll[] = {FaceExpression::Idle, FaceExpression::Blink, FaceExpression::Fear,
                                   FaceExpression::Joy,  FaceExpression::Dizzy, FaceExpression::Angry};

// Faces created so far: spreads the blink cycles of a crowd.
uint32_t g_faces = 0;

float Fraction(float x) {
    return x - std::floor(x);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string StateOf(eng::Animator* a) {
    return a ? a->CurrentStateName() : std::string();
}

}  // namespace

void CharacterFace::Reflect(eng::FieldVisitor& v) {
    v("blinkInterval", blinkInterval);
    v("blinkLength", blinkLength);
    v("fearRange", fearRange);
    v("fearHeight", fearHeight);
    v("fallSpeed", fallSpeed);
    v("starSpin", starSpin);
    v("starOrbit", starOrbit);
}

const char* CharacterFace::SetName(FaceExpression e) {
    switch (e) {
        case FaceExpression::Idle:
            return "Idle";
        case FaceExpression::Blink:
            return "Blink";
        case FaceExpression::Fear:
            return "Fear";
        case FaceExpression::Joy:
            return "Joy";
        case FaceExpression::Dizzy:
            return "Dizzy";
        case FaceExpression::Angry:
            return "Angry";
    }
    return "Idle";
}

void CharacterFace::OnCreate() {
    // Golden-ratio steps give every face its own blink phase and a rate within ±15 %.
    const float k = static_cast<float>(g_faces++);
    _phase = Fraction(0.381966f * k + 0.27f);
    // The first face (k = 0) gets phase 0.27 and factor 0.85 + 0.3 * 0.5 = 1.0; the second gets
    // about 0.652 and 0.885. The floor of 0.05 keeps the later division away from zero.
    _interval = std::max(0.05f, blinkInterval) * (0.85f + 0.3f * Fraction(0.618034f * k + 0.5f));
    _clock = 0.0f;
    FindOwner();
    Show(FaceExpression::Idle);
}

void CharacterFace::OnStart() {
    // Looked up again in case the face was given another parent after its creation.
    FindOwner();
    // A step of 0 picks the right face at once without moving the blink clock.
    Refresh(0);
}

void CharacterFace::OnUpdate() {
    Refresh(eng::Time::deltaTime());
}

void CharacterFace::FindOwner() {
    eng::GameObject* self = gameObject();
    if (!self) return;
    _character = eng::Ref<Character>(self->GetComponentInParent<Character>(true));
    _police = eng::Ref<Police>(self->GetComponentInParent<Police>(true));
    _girl = eng::Ref<TargetGirl>(self->GetComponentInParent<TargetGirl>(true));
}

void CharacterFace::Refresh(float dt) {
    if (dt > 0) *_clock += dt;
    Show(Decide());
    SpinStars(dt);
}

void CharacterFace::HoldAll(eng::GameObject& root, FaceExpression e) {
    for (CharacterFace* face : root.GetComponentsInChildren<CharacterFace>(true))
        face->Hold(e);
}

FaceExpression CharacterFace::Decide() const {
    // A held Idle still blinks; other held expressions stay fixed. Without a hold, the first owner
    // found decides, in the order character, officer, girl.
    if (*_holding) return *_held == FaceExpression::Idle ? IdleOrBlink() : *_held;
    if (const Character* c = _character->get()) return DecideForCharacter(*c);
    if (const Police* p = _police->get()) return DecideForPolice(*p);
    if (const TargetGirl* g = _girl->get()) {
        if (!g->IsLiving()) return FaceExpression::Dizzy;
        return g->isFreed() ? FaceExpression::Joy : FaceExpression::Fear;
    }
    return IdleOrBlink();
}

FaceExpression CharacterFace::DecideForCharacter(const Character& c) const {
    // The order of the tests is the priority: death beats joy, joy beats fear, and blinking is
    // left for when nothing else applies. A character that wins while targeted therefore looks
    // happy.
    if (!c.IsLiving()) return FaceExpression::Dizzy;
    const std::string clip = StateOf(c.Anim());
    // The sequence exists from the moment the win is handled, so joy shows before the victory clip
    // starts.
    if (*c.endgameThread || clip == "Victory" || clip == "Cheer" || clip == "Dance" || clip == "JumpForJoy")
        return FaceExpression::Joy;
    if (!c.IsRescued || c.isInCombat || c.istargeted || clip == "Falling" || clip == "Scare")
        return FaceExpression::Fear;
    // Falling is read from the body's own drop, not from the ground sensor: a character that
    // falls past a ledge or walks into a wall on its way down keeps touching the ledge's side
    // with its sensor, which counts as being on the ground for the whole fall.
    if (const eng::Rigidbody2D* body = c._rigid->get(); body && body->velocity().y < -fallSpeed)
        return FaceExpression::Fear;
    if (OfficerClose(c)) return FaceExpression::Fear;
    return IdleOrBlink();
}

FaceExpression CharacterFace::DecideForPolice(const Police& p) const {
    // A dead officer is dizzy only while a state whose name starts with "Death" plays; in any
    // other state the face is Idle.
    if (!p.IsLiving())
        return StartsWith(StateOf(p.Anim()), "Death") ? FaceExpression::Dizzy : FaceExpression::Idle;
    if (p._shouldChasingCharacter || p._isAttacking) return FaceExpression::Angry;
    return IdleOrBlink();
}

FaceExpression CharacterFace::IdleOrBlink() const {
    // Falls back to the authored interval while OnCreate has not yet computed one.
    const float interval = *_interval > 0 ? *_interval : blinkInterval;
    if (interval <= 0 || blinkLength <= 0) return FaceExpression::Idle;
    // t runs from 0 up to the interval, and the last blinkLength seconds are the blink. With
    // interval 3, length 0.12 and phase 0.27, t starts at 0.81 and the eyes close when it reaches
    // 2.88, after 2.07 s.
    const float t = std::fmod(*_clock / interval + *_phase, 1.0f) * interval;
    return t >= interval - blinkLength ? FaceExpression::Blink : FaceExpression::Idle;
}

bool CharacterFace::OfficerClose(const Character& c) const {
    const Level* level = c.OwnerLevel();
    if (!level) return false;
    const eng::Vec3 at = c.transform().position();
    for (const eng::Ref<Police>& ref : level->policesInThisLevel) {
        const Police* p = ref.get();
        if (!p || !p->IsLiving() || !p->gameObject()->activeInHierarchy()) continue;
        const eng::Vec3 q = p->transform().position();
        // The test is a box, not a circle: an officer on another floor is ignored however near in
        // x, provided the height gap reaches fearHeight.
        if (std::fabs(q.x - at.x) <= fearRange && std::fabs(q.y - at.y) < fearHeight) return true;
    }
    return false;
}

void CharacterFace::Show(FaceExpression e) {
    eng::GameObject* self = gameObject();
    if (!self) return;
    // A face without the set asked for shows Idle.
    if (e != FaceExpression::Idle && !self->FindChild(SetName(e))) e = FaceExpression::Idle;
    // Until _shown is set the current value proves nothing about the child objects, so the first
    // call goes through and switches them all.
    if (*_shown && e == *_current) return;
    // Only direct children are switched; a deeper object that happens to carry an expression's
    // name is left alone.
    for (FaceExpression x : kAll)
        if (eng::GameObject* set = self->FindChild(SetName(x)); set && set->parent() == self)
            set->SetActive(x == e);
    _current = e;
    _shown = true;
}

void CharacterFace::SpinStars(float dt) {
    // The angle is kept while another expression shows, so the stars resume where they stopped.
    if (*_current != FaceExpression::Dizzy) return;
    eng::GameObject* dizzy = gameObject() ? gameObject()->FindChild("Dizzy") : nullptr;
    eng::GameObject* stars = dizzy ? dizzy->FindChild("Stars") : nullptr;
    if (!stars || stars->childCount() == 0) return;
    *_starAngle = std::fmod(*_starAngle + starSpin * dt, 360.0f);
    // The stars are spread evenly by index: three of them sit at 0, 120 and 240 degrees plus the
    // shared angle.
    const size_t n = stars->childCount();
    for (size_t k = 0; k < n; ++k) {
        const float a =
            (*_starAngle + 360.0f * static_cast<float>(k) / static_cast<float>(n)) * eng::kDeg2Rad;
        eng::Transform& t = stars->child(k)->transform();
        // Stars in front of the head are a little larger than those passing behind it.
        const float near = 0.8f + 0.2f * std::sin(a);
        // The path is an ellipse with starOrbit as its half-axes. The scale is 1.0 at 90 degrees,
        // where y is starOrbit.y, and 0.6 at 270 degrees.
        t.SetLocalPosition({starOrbit.x * std::cos(a), starOrbit.y * std::sin(a), 0});
        t.SetLocalScale({near, near, 1});
    }
}
