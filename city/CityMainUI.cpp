/*
 * Both handlers set the leaving flag only once the live city screen is found, so a tap made
 * without one can be repeated.
 */
#include "city/CityMainUI.h"

#include "city/CityUIManager.h"
#include "services/AnalyticsManager.h"

void CityMainUI::OnClickedBtnHome() {
    if (*_leaving) return;
    CityUIManager* city = CityUIManager::Instance.get();
    if (!city) return;
    *_leaving = true;
    city->GoToHome();
}

void CityMainUI::OnClickedBtnContinue() {
    if (*_leaving) return;
    CityUIManager* city = CityUIManager::Instance.get();
    if (!city) return;
    *_leaving = true;
    city->GoToHome();
    AnalyticsManager::LogEventOnPassTutorialInCity();
}
