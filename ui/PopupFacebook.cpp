#include "ui/PopupFacebook.h"

#include "ui/SidePopupKit.h"

void PopupFacebook::Reflect(eng::FieldVisitor& v) {
    v("body", body);
    v("groupUrl", groupUrl);
    v("btnFacebookGroup", btnFacebookGroup);
    v("btnBack", btnBack);
}

void PopupFacebook::OnCreate() {
    PopupBase::OnCreate();
    if (CustomButton* b = btnFacebookGroup.get())
        b->onClick.AddListener([this] { OnClickBtnFacebookGroup(); });
    if (CustomButton* b = btnBack.get()) b->onClick.AddListener([this] { OnClickBtnBack(); });
}

void PopupFacebook::OnShown() {
    sidepopup::PopIn(body.get());
}

void PopupFacebook::OnClickBtnFacebookGroup() {
    sidepopup::OpenLink(groupUrl, "ERROR while open group: ");
}

void PopupFacebook::OnClickBtnBack() {
    Hide();
    sidepopup::ShowHome();
}
