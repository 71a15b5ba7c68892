// The page dots under the shop's tile grid. The grid has three pages: the two outfit pages share a
// row of two dots and the car page has a row of one, so a page change maps to (dots shown, dot lit):
//   0 -> (2, 0), 1 -> (2, 1), 2 -> (1, 0); any other page changes nothing.
// A lit dot is white, the others grey (0.5, 0.5, 0.5); dots past the count are hidden.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MyPagination : public eng::Component {
    ENG_COMPONENT(MyPagination)

    // The dots, each with an image (any UI graphic) that takes the colour.
    std::vector<eng::Ref<eng::GameObject>> listPage;

    void Reflect(eng::FieldVisitor& v) override;

    // Bound to the grid's page changes.
    void OnPanelChange(int index);
    void UpdatePagination(int numberPage, int currentPageIndex);
    static void SetChosing(eng::GameObject* dot);
    static void SetNotChosing(eng::GameObject* dot);

    // The page last reported through OnPanelChange (0 before any).
    int currentPage() const { return *_page; }

private:
    eng::Runtime<int> _page{0};
};
