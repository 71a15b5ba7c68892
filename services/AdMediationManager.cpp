// Placeholder so the tree links while the adapter is written; replaced by the real adapter.
#include "services/AdMediationManager.h"

void AdMediationManager::Reflect(eng::FieldVisitor&) {}
void AdMediationManager::OnStart() {}
void AdMediationManager::InitAds() {}
void AdMediationManager::ShowReward(std::function<void(bool)>, std::function<void()>) {}
void AdMediationManager::ShowIntertitial(std::function<void()>) {}
bool AdMediationManager::IsRewardedReady() const {
    return false;
}
bool AdMediationManager::IsInterReady() const {
    return false;
}
void AdMediationManager::Request() {}
void AdMediationManager::ShowAppOpenAds() {}
void AdMediationManager::ShowBanner() {}
void AdMediationManager::HideBanner() {}
void AdMediationManager::LoadInterstitial() {}
void AdMediationManager::LoadRewardedAd() {}
