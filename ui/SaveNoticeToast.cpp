#include "ui/SaveNoticeToast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace {

// Overshoots a little and settles: the card lands with a small bounce.
float OutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    const float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

// Shows the notice the first time saving fails in this run.
class SaveNoticeModule : public eng::Module {
public:
    int Priority() const override { return 10; }
    void AfterUpdate(float, float) override {
        if (shown_ || !eng::Prefs::SaveFailing()) return;
        if (!SaveNoticeToast::Show()) return;  // no screen yet (splash loading): try next frame
        shown_ = true;
        eng::Log::Error("Progress cannot be saved: " + eng::Prefs::SaveProblem());
    }

private:
    bool shown_ = false;
};

ENG_REGISTER_MODULE(SaveNoticeModule);

}  // namespace

void SaveNoticeToast::Reflect(eng::FieldVisitor& v) {
    v("slideSeconds", slideSeconds);
    v("holdSeconds", holdSeconds);
    v("fadeSeconds", fadeSeconds);
    v("slideDistance", slideDistance);
}

eng::GameObject* SaveNoticeToast::Show() {
    // The active scene's own Canvas; the splash is left out, as it is about to go away.
    eng::Scene* scene = eng::World::Get().activeScene();
    if (!scene || scene->name() == "Splash") return nullptr;
    eng::GameObject* canvas = nullptr;
    for (auto& root : scene->roots())
        if (root->name() == "Canvas" && root->activeInHierarchy()) canvas = root.get();
    if (!canvas) return nullptr;
    auto original = eng::Resources::LoadTemplate(kTemplate);
    if (!original) {
        eng::Log::Error(std::string("SaveNoticeToast: no template ") + kTemplate);
        return nullptr;
    }
    eng::InstantiateOptions o;
    o.parent = canvas;
    o.keepName = true;
    return eng::Instantiate(original.get(), o);  // last child: drawn above every popup
}

void SaveNoticeToast::OnStart() {
    if (auto* rt = GetComponent<eng::RectTransform>()) _restY = rt->anchoredPosition.y;
    _age = 0;
    OnUpdate();
}

void SaveNoticeToast::OnUpdate() {
    _age += eng::Time::unscaledDeltaTime();  // real time: pauses and slow motion do not hold it
    auto* rt = GetComponent<eng::RectTransform>();
    auto* group = GetComponent<eng::CanvasGroup>();
    const float slide = slideSeconds > 0 ? std::clamp(_age / slideSeconds, 0.0f, 1.0f) : 1.0f;
    if (rt) rt->anchoredPosition.y = _restY + slideDistance * (1 - OutBack(slide));
    const float fadeStart = slideSeconds + holdSeconds;
    if (group) {
        const float fade = fadeSeconds > 0 ? std::clamp((_age - fadeStart) / fadeSeconds, 0.0f, 1.0f)
                                           : (_age >= fadeStart ? 1.0f : 0.0f);
        group->alpha = 1 - fade;
    }
    if (_age >= fadeStart + fadeSeconds) eng::Destroy(gameObject());
}
