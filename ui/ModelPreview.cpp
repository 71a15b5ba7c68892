#include "ui/ModelPreview.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "engine/render/Renderer.h"
#include "gameplay/Character.h"
#include "ui/PopupModelView.h"

namespace modelpreview {

std::string TemplateName(Kind kind, int id) {
    return (kind == Kind::Outfit ? "MainCharacter_" : "TargetCar_") + std::to_string(id);
}

void ClearHolder(eng::GameObject* holder, bool keepShadow) {
    if (!holder) return;
    const std::vector<std::shared_ptr<eng::GameObject>> old = holder->children();
    for (size_t k = 0; k < old.size(); ++k) {
        if (keepShadow && old[k]->name() == kShadowName) continue;
        old[k]->SetActive(false);
        eng::Destroy(old[k].get(), kDestroyDelay + kDestroyStep * static_cast<float>(k));
    }
}

eng::GameObject* CopyModel(eng::GameObject* holder, eng::GameObject& source, eng::GameObject* leaveOut) {
    if (!holder) return nullptr;
    // The object left out is switched off in the template for the copy only: the cached
    // template goes on serving the levels unchanged.
    const bool leftOutWasActive = leaveOut && leaveOut->activeSelf();
    if (leaveOut) leaveOut->SetActive(false);

    eng::GameObject* model = nullptr;
    if (auto* animator = source.GetComponentInChildren<eng::Animator>(true))
        model = animator->gameObject();
    else
        model = source.childCount() > 0 ? source.child(0) : &source;

    eng::InstantiateOptions options;
    options.parent = holder;
    eng::GameObject* copy = eng::Instantiate(model, options);
    if (leaveOut) leaveOut->SetActive(leftOutWasActive);
    if (!copy) return nullptr;

    // The model keeps the turn it has inside its template (a model object turned against a turned
    // parent stands upright only together with it).
    const eng::Quat turn = source.transform().rotation().Inverse() * model->transform().rotation();
    copy->transform().SetLocal({0, 0, 0}, turn, model->transform().localScale());
    for (eng::Renderer* r : copy->GetComponentsInChildren<eng::Renderer>(true))
        r->sortingLayer = PopupModelView::kModelLayer;
    // On the "UI" object layer, which the play camera does not see: only the screen draws them.
    if (const int uiLayer = eng::Layers::NameToLayer(PopupModelView::kModelLayer); uiLayer >= 0)
        copy->Walk([uiLayer](eng::GameObject* g) {
            g->SetLayer(uiLayer);
            return true;
        });
    else
        eng::Log::Error("ModelPreview: no object layer named \"UI\"; the models also show in the level");
    return copy;
}

eng::GameObject* Replace(eng::GameObject* holder, Kind kind, int id, const Options& options) {
    if (!holder) return nullptr;
    if (options.activateHolderFirst) holder->SetActive(true);
    ClearHolder(holder, options.keepShadow);

    const std::string name = TemplateName(kind, id);
    std::shared_ptr<eng::GameObject> source = eng::Resources::LoadTemplate(name);
    if (!source) {
        eng::Log::Error(name + " not found!");
        return nullptr;
    }
    eng::GameObject* bat = nullptr;
    if (kind == Kind::Outfit && options.hideBat)
        if (auto* character = source->GetComponent<Character>()) bat = character->baseballBat.get();

    eng::GameObject* copy = CopyModel(holder, *source, bat);
    if (!copy) {
        eng::Log::Error(name + " not found!");
        return nullptr;
    }
    if (options.scale) {
        const float s = *options.scale;
        copy->transform().SetLocalScale({s, s, s});
    }
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->SetActive(true);
    return copy;
}

}  // namespace modelpreview
