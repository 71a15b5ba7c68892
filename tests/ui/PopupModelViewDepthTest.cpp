// A model turned inside a PopupModelView is drawn back to front by its depth layers, a part
// marked FrontFeature disappears once it faces away, and an unturned model keeps its authored
// order exactly. The model here is three recording parts: a back part behind the body plane, the
// body, and a face on the body's front surface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "ui/FrontFeature.h"
#include "ui/PopupModelView.h"

namespace {

std::vector<std::string> g_drawn;

class RecordingRenderer : public eng::Renderer {
    ENG_COMPONENT(RecordingRenderer)
    void Draw(eng::DrawList&, const eng::RenderContext&) override { g_drawn.push_back(gameObject()->name()); }
};

class PopupModelViewDepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<eng::World>();
        eng::GameObject* viewObject = eng::GameObject::Create("View");
        viewObject->AddComponent<eng::RectTransform>();
        view_ = viewObject->AddComponent<PopupModelView>();
        holder_ = eng::GameObject::Create("Holder", viewObject);
        eng::GameObject* model = eng::GameObject::Create("Model", holder_);
        model->transform().SetLocalScale({300, 300, 300});
        // Authored order: Body (1), Back (2, farther), Face (3, on the front).
        Part("Back", model, {0, 0.3f, 0.1f}, 2);
        eng::GameObject* body = Part("Body", model, {0, 0, 0}, 1);
        eng::GameObject* face = Part("Face", body, {0.05f, 0.1f, -0.2f}, 3);
        face->AddComponent<FrontFeature>();
        Part("Pupil", face, {0.01f, 0, 0}, 4);  // no depth of its own: it stays in the face's layer
    }

    eng::GameObject* Part(const char* name, eng::GameObject* parent, eng::Vec3 at, int order) {
        eng::GameObject* g = eng::GameObject::Create(name, parent);
        g->transform().SetLocalPosition(at);
        auto* r = g->AddComponent<RecordingRenderer>();
        r->sortingLayer = PopupModelView::kModelLayer;
        r->sortingOrder = order;
        return g;
    }

    std::vector<std::string> DrawnAt(float degrees) {
        holder_->transform().SetLocalRotation(eng::Quat::AngleAxis(degrees, {0, 1, 0}));
        g_drawn.clear();
        eng::DrawList list;
        view_->DrawUi(list, eng::RectTransform::FrameOf(view_->gameObject()), 1);
        return g_drawn;
    }

    std::unique_ptr<eng::World> world_;
    PopupModelView* view_ = nullptr;
    eng::GameObject* holder_ = nullptr;
};

TEST_F(PopupModelViewDepthTest, TurnedModelsDrawBackToFrontAndHideTheirFrontFromBehind) {
    using Order = std::vector<std::string>;
    struct Case {
        float degrees;
        Order drawn;
    };
    for (const Case& c : std::vector<Case>{
             {0, {"Body", "Back", "Face", "Pupil"}},    // unturned: the authored order, untouched
             {40, {"Back", "Body", "Face", "Pupil"}},   // by depth; the pupil stays on its face
             {-40, {"Back", "Body", "Face", "Pupil"}},  // either way round
             {150, {"Body", "Back"}},                   // the face looks away: gone; the back in front
             {-100, {"Body", "Back"}},
         }) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        EXPECT_EQ(DrawnAt(c.degrees), c.drawn);
    }
}

}  // namespace
