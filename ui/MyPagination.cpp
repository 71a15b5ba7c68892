/*
 * Maps the grid's page index to a row of dots, then shows, hides and colours the dot objects to
 * match. The last page recognised is kept for currentPage.
 */
#include "ui/MyPagination.h"

#include "engine/ui/Graphic.h"

namespace {

void Colour(eng::GameObject* dot, eng::Color colour) {
    if (!dot) return;
    if (auto* graphic = dot->GetComponent<eng::Graphic>()) graphic->SetColor(colour);
}

}  // namespace

void MyPagination::Reflect(eng::FieldVisitor& v) {
    v("listPage", listPage);
}

void MyPagination::OnPanelChange(int index) {
    switch (index) {
        case 0:
            UpdatePagination(2, 0);
            break;
        case 1:
            UpdatePagination(2, 1);
            break;
        case 2:
            UpdatePagination(1, 0);
            break;
        default:
            // Returns before the assignment below, so an unknown index leaves both the dots and
            // the stored page as they were.
            return;
    }
    *_page = index;
}

// With three dots, (2, 1) makes the first grey, the second white and hides the third. An empty
// reference is skipped but still uses up its position.
void MyPagination::UpdatePagination(int numberPage, int currentPageIndex) {
    for (size_t i = 0; i < listPage.size(); ++i) {
        eng::GameObject* dot = listPage[i].get();
        if (!dot) continue;
        const int position = static_cast<int>(i);
        if (position < numberPage) {
            dot->SetActive(true);
            if (position == currentPageIndex)
                SetChosing(dot);
            else
                SetNotChosing(dot);
        } else {
            dot->SetActive(false);
        }
    }
}

void MyPagination::SetChosing(eng::GameObject* dot) {
    Colour(dot, eng::Color{1, 1, 1, 1});
}

void MyPagination::SetNotChosing(eng::GameObject* dot) {
    Colour(dot, eng::Color{0.5f, 0.5f, 0.5f, 1});
}
