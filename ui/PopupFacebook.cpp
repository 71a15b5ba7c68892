/*
 * Wires the dialog's two buttons: one hands the authored address to the browser helper without
 * hiding the popup, while back, also reached from the back key, hides this screen before asking
 * for the home screen.
 */
#include "ui/PopupFacebook.h"

#include "ui/PopupKit.h"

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
    popupkit::PopIn(body.get());
}

void PopupFacebook::OnClickBtnFacebookGroup() {
    popupkit::OpenLink(groupUrl, "ERROR while open group: ");
}

void PopupFacebook::OnClickBtnBack() {
    Hide();
    popupkit::ShowHome();
}
