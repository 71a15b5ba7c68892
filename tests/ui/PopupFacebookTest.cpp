// The social group screen: it pops in, opens the group page (web links only) and goes back home.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <string>
#include <vector>

#include "engine/platform/LinkOpener.h"
#include "ui/PopupFacebook.h"
#include "ui/PopupHome.h"

namespace {

// Walks one popup through a visit that begins and ends on the home screen; each step builds on the
// state the one before it left, so their order matters.
class PopupFacebookTest : public UiShellTest {};

TEST_F(PopupFacebookTest, OpensTheGroupPageAndGoesBackHome) {
    eng::LinkOpener::SetHeadless(true);
    // Empties the list of opened links, so the comparison after the click sees that click's link
    // alone.
    eng::LinkOpener::DrainOpened();
    auto* popup = dynamic_cast<PopupFacebook*>(ui().popupFacebook.get());
    ASSERT_NE(popup, nullptr);
    GameManager::Instance->PrepareGame();
    ASSERT_TRUE(Click(ui().popupHome->btnFacebook.get()));
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupFacebook"}));
    EXPECT_LT(popup->body->transform().localScale().x, 0.95f);  // pops in
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(popup->body->transform().localScale().x, 1.0f);

    ASSERT_TRUE(Click(popup->btnFacebookGroup.get()));
    EXPECT_EQ(eng::LinkOpener::DrainOpened(), std::vector<std::string>{popup->groupUrl});
    popup->groupUrl = "ftp://example.com/group";
    // The handler reads groupUrl at the call, so the changed link is refused and logged; the drain
    // above already took the first link.
    popup->OnClickBtnFacebookGroup();
    EXPECT_TRUE(eng::LinkOpener::DrainOpened().empty());
    EXPECT_EQ(CountLog("ERROR while open group: ", true), 1);

    ASSERT_TRUE(Click(popup->btnBack.get()));
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
}

}  // namespace
