/*
 * Simulates an ad network inside the engine: loads take time, fill or fail, and shown ads count
 * down and report back through events. The static AdSdk calls look up the running world's
 * AdSdkModule and act on its state. A unit goes from Idle through Loading to Ready, and showing a
 * full-screen ad puts it back to Idle, so it has to be loaded again. Results are not raised inside
 * the call that causes them: they are queued and delivered in order at the end of AfterUpdate. The
 * SDK key must be set before InitializeSdk, and loads asked for before initialisation completes
 * fail.
 */
#include "services/AdSdk.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/AdOverlay.h"

namespace {

// Networks that "fill" the requests, in turn.
constexpr std::array<const char*, 3> kNetworks = {"PinHeist Test Network", "Heist Bidding Exchange",
                                                  "Vault Video Partners"};

// Each step in the network index adds a quarter of the base: a base of 0.0125 filled by the third
// network (index 2) pays 0.0125 * 1.5 = 0.01875. The format's integer value is the index here and
// in the event and counter arrays, so it must stay within 0 to 3.
double RevenueOf(AdFormat format, size_t network) {
    static constexpr double kBase[] = {0.0004, 0.0125, 0.0231, 0.0087};
    return kBase[static_cast<int>(format)] * (1.0 + 0.25 * static_cast<double>(network));
}

class AdSdkModule : public eng::Module {
public:
    // Load acts on an Idle unit and Show needs a Ready one.
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        float loadTimer = 0;
        AdInfo ad;
        // Banners.
        BannerPosition position = BannerPosition::BottomCenter;
        eng::Color background = eng::Color::Black();
        // Whether the game wants the banner on screen; the strip appears once the unit is also
        // Ready.
        bool shown = false;
        bool paidThisShow = false;
        // The canvas root of the strip, empty while the banner is not visible.
        eng::Ref<eng::GameObject> strip;
    };

    int Priority() const override { return 60; }

    // Advances the timers first and delivers events last, so an initialisation, load or reward
    // that completes in this frame is also announced in it. Unscaled time is used because a
    // showing ad pauses game time, which would otherwise stop its own countdown.
    void AfterUpdate(float /*dt*/, float unscaledDt) override {
        if (initTimer_ >= 0) {
            initTimer_ -= unscaledDt;
            if (initTimer_ <= 0) {
                initTimer_ = -1;
                // Set before the event goes out, so a listener can start loading straight away.
                initialized_ = true;
                Post([this] { initializedEvent.Invoke(AdSdkConfiguration{true}); });
            }
        }
        for (auto& [id, unit] : units_)
            if (unit.state == UnitState::Loading) {
                unit.loadTimer -= unscaledDt;
                if (unit.loadTimer <= 0) FinishLoad(id, unit);
            }
        if (showing_) {
            showing_->elapsed += unscaledDt;
            // The granted flag keeps the reward to one per showing, although this condition stays
            // true for as long as the ad is left open.
            if (showing_->format == AdFormat::Rewarded && !showing_->rewardGranted &&
                showing_->elapsed >= showing_->duration)
                GrantReward();
        }
        // Events posted while delivering wait for the next frame.
        std::vector<std::function<void()>> due;
        // Swapping also keeps the loop valid: a listener that posts an event grows queue_, not the
        // vector being walked.
        due.swap(queue_);
        for (auto& deliver : due)
            deliver();
    }

    // Callers capture identifiers and ad details by value, since the unit or the showing ad may
    // have changed by the time of delivery.
    void Post(std::function<void()> deliver) { queue_.push_back(std::move(deliver)); }

    AdFormatEvents& Events(AdFormat f) { return events_[static_cast<int>(f)]; }

    // The unit `id`, created for `format` on first use. A unit used with another format than
    // its own is refused with an error.
    Unit* UnitFor(const std::string& id, AdFormat format, const char* call) {
        // The returned pointer stays valid when other units are added, because std::map does not
        // move its elements and units are not erased.
        auto it = units_.find(id);
        if (it == units_.end()) {
            Unit u;
            u.format = format;
            it = units_.emplace(id, std::move(u)).first;
        }
        if (it->second.format != format) {
            eng::Log::Error(std::string("AdSdk.") + call + ": the ad unit is a " +
                            AdFormatKey(it->second.format) + " unit, not a " + AdFormatKey(format) + " unit");
            return nullptr;
        }
        return &it->second;
    }

    void Load(const std::string& id, AdFormat format, const char* call) {
        Unit* u = UnitFor(id, format, call);
        // A unit that is already loading or loaded ignores the request: no event is raised and the
        // request is not counted.
        if (!u || u->state != UnitState::Idle) return;
        // Counted before the initialisation check, so loads refused for that reason are included.
        ++loadRequests_[static_cast<int>(format)];
        if (!initialized_) {
            // The unit stays Idle, so the same request can be repeated later. Posting the failure
            // keeps a listener that retries at once from re-entering this call.
            Post([this, id, format] {
                Events(format).OnAdLoadFailedEvent.Invoke(
                    id, AdErrorInfo{AdSdk::kErrorNotInitialized, "the SDK is not initialised"});
            });
            return;
        }
        u->state = UnitState::Loading;
        u->loadTimer = AdSdk::kLoadLatency;
    }

    void FinishLoad(const std::string& id, Unit& u) {
        // Fill is tested when the load ends, so a change made during loading still decides the
        // result. Going back to Idle is what permits a retry.
        if (!fill_) {
            u.state = UnitState::Idle;
            Post([this, id, format = u.format] {
                Events(format).OnAdLoadFailedEvent.Invoke(id, AdErrorInfo{AdSdk::kErrorNoFill, "No fill"});
            });
            return;
        }
        // All formats share one counter, so successive fills take networks 0, 1, 2, 0 and so on. A
        // failed load does not use up a turn.
        const size_t network = nextNetwork_++ % kNetworks.size();
        u.state = UnitState::Ready;
        u.ad = AdInfo{id, AdFormatName(u.format), kNetworks[network], RevenueOf(u.format, network)};
        Post([this, id, format = u.format, info = u.ad] { Events(format).OnAdLoadedEvent.Invoke(id, info); });
        // Handles a banner that was asked to show before it had loaded. Coming after the post
        // above, it keeps the loaded event ahead of the displayed and revenue events.
        if (u.format == AdFormat::Banner) RefreshBanner(id, u);
    }

    // A pure query: unlike UnitFor, it creates no unit and logs nothing for a wrong format.
    bool IsReady(const std::string& id, AdFormat format) {
        auto it = units_.find(id);
        return it != units_.end() && it->second.format == format && it->second.state == UnitState::Ready;
    }

    void Show(const std::string& id, AdFormat format, const char* call) {
        Unit* u = UnitFor(id, format, call);
        if (!u) return;
        // The outer lambda may capture by reference because it runs inside Show; the posted one
        // copies everything, since those locals are gone when it is delivered.
        auto fail = [&](int code, const std::string& message, const AdInfo& info) {
            Post([this, id, format, code, message, info] {
                Events(format).OnAdDisplayFailedEvent.Invoke(id, AdErrorInfo{code, message}, info);
            });
        };
        const AdInfo blank{id, AdFormatName(format), "", 0};
        // Tested before the unit is touched, so a loaded ad is kept when another one is in the
        // way.
        if (showing_) return fail(AdSdk::kErrorAlreadyShowing, "another ad is showing", blank);
        if (u->state != UnitState::Ready) return fail(AdSdk::kErrorAdNotReady, "the ad is not ready", blank);
        // A shown ad (or one that failed to show) is used up: the unit needs a new load.
        const AdInfo info = u->ad;
        u->state = UnitState::Idle;
        if (displayFailure_) return fail(AdSdk::kErrorDisplay, "the ad failed to display", info);

        ShowingAd s;
        s.adUnitIdentifier = id;
        s.format = format;
        s.info = info;
        s.duration = format == AdFormat::Rewarded       ? AdSdk::kRewardedSeconds
                     : format == AdFormat::Interstitial ? AdSdk::kInterstitialSeconds
                                                        : AdSdk::kAppOpenSeconds;
        // Must be set before the overlay is created, because Create reads the showing ad to fill
        // in its first frame.
        showing_ = s;
        overlay_ = AdOverlay::Create();
        // The game behind a full-screen ad is paused, as a phone pauses an app: its game time
        // stops (no physics, no scaled tweens) until the ad closes. The SDK's own countdowns
        // run on unscaled time and go on.
        eng::Time::SetPaused(true);
        // Both events share one queue entry, so revenue directly follows the displayed event.
        Post([this, id, format, info] {
            Events(format).OnAdDisplayedEvent.Invoke(id, info);
            Events(format).OnAdRevenuePaidEvent.Invoke(id, info);
        });
    }

    // Requires a showing ad. The flag changes at once while the event waits in the queue; as the
    // queue keeps its order, an ad closed right afterwards still reports its reward before it
    // reports being hidden.
    void GrantReward() {
        showing_->rewardGranted = true;
        Post([this, id = showing_->adUnitIdentifier, info = showing_->info] {
            Events(AdFormat::Rewarded).OnAdReceivedRewardEvent.Invoke(id, AdReward{"coins", 1}, info);
        });
    }

    void Close() {
        // Requires a showing ad. The copy is needed because the next line clears the original,
        // while the hidden event still has to carry its details.
        const ShowingAd s = *showing_;
        showing_.reset();
        eng::Time::SetPaused(false);  // the game goes on from the next frame
        if (eng::GameObject* g = overlay_.get()) {
            // Off at once, so the game gets the pointer back this very frame.
            g->SetActive(false);
            eng::Destroy(g);
        }
        overlay_ = nullptr;
        Post([this, s] { Events(s.format).OnAdHiddenEvent.Invoke(s.adUnitIdentifier, s.info); });
    }

    // Jumps to the end of the ad and closes it, whatever canClose says. A rewarded video not yet
    // rewarded is granted its reward first; with no ad showing the result is false.
    bool Finish() {
        if (!showing_) return false;
        // Only ever raises the elapsed time, so an ad left open past its end keeps its larger
        // value.
        showing_->elapsed = std::max(showing_->elapsed, showing_->duration);
        if (showing_->format == AdFormat::Rewarded && !showing_->rewardGranted) GrantReward();
        Close();
        return true;
    }

    // Grants nothing itself, so a rewarded video closed before its countdown ends reports just
    // that it was hidden. A forced close skips the canClose test.
    bool CloseShowing(bool force) {
        if (!showing_ || (!force && !showing_->canClose())) return false;
        Close();
        return true;
    }

    // Leaves the ad open, and each further click posts another event.
    void Click() {
        if (!showing_) return;
        Post([this, s = *showing_] { Events(s.format).OnAdClickedEvent.Invoke(s.adUnitIdentifier, s.info); });
    }

    // Banners: a strip while shown and loaded; revenue once per show.
    void RefreshBanner(const std::string& id, Unit& u) {
        // Compares what should be visible with what exists and acts on the difference, so repeated
        // calls neither build a second strip nor pay twice.
        const bool visible = u.shown && u.state == UnitState::Ready;
        if (visible && !u.strip)
            u.strip = AdOverlay::CreateBannerStrip(u.position == BannerPosition::TopCenter, u.background);
        if (!visible && u.strip) {
            eng::Destroy(u.strip.get());
            u.strip = nullptr;
        }
        if (visible && !u.paidThisShow) {
            u.paidThisShow = true;
            Post([this, id, info = u.ad] {
                Events(AdFormat::Banner).OnAdDisplayedEvent.Invoke(id, info);
                Events(AdFormat::Banner).OnAdRevenuePaidEvent.Invoke(id, info);
            });
        }
    }

    eng::Event<const AdSdkConfiguration&> initializedEvent;
    std::string sdkKey_;
    bool initialized_ = false;
    // Negative means that no initialisation is counting down.
    float initTimer_ = -1;
    bool fill_ = true;
    bool displayFailure_ = false;
    std::map<std::string, Unit> units_;
    std::optional<ShowingAd> showing_;
    int loadRequests_[4] = {0, 0, 0, 0};

private:
    std::array<AdFormatEvents, 4> events_;
    std::vector<std::function<void()>> queue_;
    eng::Ref<eng::GameObject> overlay_;
    size_t nextNetwork_ = 0;
};
ENG_REGISTER_MODULE(AdSdkModule);

// Logs an error when there is no world. Several queries, such as Showing, which the overlay polls
// each frame, look the module up themselves to stay quiet in that case.
AdSdkModule* Sdk(const char* call) {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    if (!m) eng::Log::Error(std::string("AdSdk.") + call + ": no world is running");
    return m;
}

// Listeners added without a world go here and are never raised.
AdFormatEvents& Detached() {
    static AdFormatEvents events;
    return events;
}

}  // namespace

// The name stored in each ad's AdInfo, separate from the AdFormatKey text used in error messages.
// The final return covers values outside the enumerators.
const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::AppOpen:
            return "APPOPEN";
    }
    return "";
}

const char* AdFormatKey(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appopen";
    }
    return "";
}

eng::Event<const AdSdkConfiguration&>& AdSdk::OnSdkInitializedEvent() {
    // The function returns a reference, so some object must exist even without a world; listeners
    // added to this one are never called.
    static eng::Event<const AdSdkConfiguration&> detached;
    AdSdkModule* m = Sdk("OnSdkInitializedEvent");
    return m ? m->initializedEvent : detached;
}

void AdSdk::SetSdkKey(const std::string& key) {
    if (AdSdkModule* m = Sdk("SetSdkKey")) m->sdkKey_ = key;
}

bool AdSdk::IsValidSdkKey(const std::string& key) {
    // The length is tested first, so an empty key fails at once. The explicit ranges accept ASCII
    // letters and digits regardless of locale.
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

void AdSdk::InitializeSdk() {
    AdSdkModule* m = Sdk("InitializeSdk");
    if (!m) return;
    if (!IsValidSdkKey(m->sdkKey_)) {
        // The key itself is never written out.
        eng::Log::Error("AdSdk.InitializeSdk: the SDK key is missing or malformed (" +
                        std::to_string(m->sdkKey_.size()) +
                        " characters; 86 letters, digits, '-' or '_' expected); ads stay off");
        return;
    }
    // Completion comes later, in AfterUpdate. Another call during the countdown restarts it, and a
    // call after completion leads to a further initialised event.
    m->initTimer_ = kInitLatency;
}

bool AdSdk::IsInitialized() {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    return m && m->initialized_;
}

// The events belong to the running world's module, so listeners have to be added while that world
// exists.
AdFormatEvents& AdSdk::Events(AdFormat format) {
    AdSdkModule* m = Sdk("Events");
    return m ? m->Events(format) : Detached();
}
AdFormatEvents& AdSdk::Banner() {
    return Events(AdFormat::Banner);
}
AdFormatEvents& AdSdk::Interstitial() {
    return Events(AdFormat::Interstitial);
}
AdFormatEvents& AdSdk::Rewarded() {
    return Events(AdFormat::Rewarded);
}
AdFormatEvents& AdSdk::AppOpen() {
    return Events(AdFormat::AppOpen);
}

void AdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    AdSdkModule* m = Sdk("CreateBanner");
    if (!m) return;
    // A unit of another format stops here, so the mismatch is logged once and not again by Load.
    if (AdSdkModule::Unit* u = m->UnitFor(adUnitId, AdFormat::Banner, "CreateBanner")) {
        // Stored before loading because the strip takes its side of the screen from it when it is
        // built. The banner stays invisible until ShowBanner.
        u->position = position;
        m->Load(adUnitId, AdFormat::Banner, "CreateBanner");
    }
}

void AdSdk::SetBannerBackgroundColor(const std::string& adUnitId, eng::Color color) {
    AdSdkModule* m = Sdk("SetBannerBackgroundColor");
    if (!m) return;
    if (AdSdkModule::Unit* u = m->UnitFor(adUnitId, AdFormat::Banner, "SetBannerBackgroundColor")) {
        // Kept for strips built later, while the next line recolours one already on screen. The
        // colour may be set before CreateBanner, since UnitFor creates the unit on first use.
        u->background = color;
        AdOverlay::RecolourBannerStrip(u->strip.get(), color);
    }
}

void AdSdk::ShowBanner(const std::string& adUnitId) {
    AdSdkModule* m = Sdk("ShowBanner");
    if (!m) return;
    if (AdSdkModule::Unit* u = m->UnitFor(adUnitId, AdFormat::Banner, "ShowBanner")) {
        // Repeated calls while the banner is shown do not earn again; hiding it and showing it
        // again does.
        if (!u->shown) u->paidThisShow = false;
        u->shown = true;
        m->RefreshBanner(adUnitId, *u);
    }
}

void AdSdk::HideBanner(const std::string& adUnitId) {
    AdSdkModule* m = Sdk("HideBanner");
    if (!m) return;
    if (AdSdkModule::Unit* u = m->UnitFor(adUnitId, AdFormat::Banner, "HideBanner")) {
        // The unit stays loaded, so a later ShowBanner brings the strip back without a new load.
        u->shown = false;
        m->RefreshBanner(adUnitId, *u);
    }
}

bool AdSdk::IsBannerShown(const std::string& adUnitId) {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    if (!m) return false;
    auto it = m->units_.find(adUnitId);
    // Reports what was requested, so it is already true while the banner is still loading.
    return it != m->units_.end() && it->second.format == AdFormat::Banner && it->second.shown;
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("LoadInterstitial"))
        m->Load(adUnitId, AdFormat::Interstitial, "LoadInterstitial");
}
bool AdSdk::IsInterstitialReady(const std::string& adUnitId) {
    AdSdkModule* m = Sdk("IsInterstitialReady");
    return m && m->IsReady(adUnitId, AdFormat::Interstitial);
}
void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("ShowInterstitial"))
        m->Show(adUnitId, AdFormat::Interstitial, "ShowInterstitial");
}

void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("LoadRewardedAd")) m->Load(adUnitId, AdFormat::Rewarded, "LoadRewardedAd");
}
bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) {
    AdSdkModule* m = Sdk("IsRewardedAdReady");
    return m && m->IsReady(adUnitId, AdFormat::Rewarded);
}
void AdSdk::ShowRewardedAd(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("ShowRewardedAd")) m->Show(adUnitId, AdFormat::Rewarded, "ShowRewardedAd");
}

void AdSdk::LoadAppOpenAd(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("LoadAppOpenAd")) m->Load(adUnitId, AdFormat::AppOpen, "LoadAppOpenAd");
}
bool AdSdk::IsAppOpenAdReady(const std::string& adUnitId) {
    AdSdkModule* m = Sdk("IsAppOpenAdReady");
    return m && m->IsReady(adUnitId, AdFormat::AppOpen);
}
void AdSdk::ShowAppOpenAd(const std::string& adUnitId) {
    if (AdSdkModule* m = Sdk("ShowAppOpenAd")) m->Show(adUnitId, AdFormat::AppOpen, "ShowAppOpenAd");
}

// Points into the module's own state and becomes invalid when the ad closes, so callers should
// fetch it afresh and not keep it.
const ShowingAd* AdSdk::Showing() {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    return m && m->showing_ ? &*m->showing_ : nullptr;
}

bool AdSdk::FinishShowing() {
    AdSdkModule* m = Sdk("FinishShowing");
    return m && m->Finish();
}

bool AdSdk::CloseShowing(bool force) {
    AdSdkModule* m = Sdk("CloseShowing");
    return m && m->CloseShowing(force);
}

void AdSdk::ClickShowing() {
    if (AdSdkModule* m = Sdk("ClickShowing")) m->Click();
}

// Affects loads that finish from now on; ads already loaded remain ready.
void AdSdk::SetFill(bool fill) {
    if (AdSdkModule* m = Sdk("SetFill")) m->fill_ = fill;
}

bool AdSdk::Fill() {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    // Without a world the answer is true, the same as the module's initial setting.
    return !m || m->fill_;
}

// While set, showing a ready ad fails and still uses it up, so the unit needs a new load.
void AdSdk::SetDisplayFailure(bool fail) {
    if (AdSdkModule* m = Sdk("SetDisplayFailure")) m->displayFailure_ = fail;
}

// Counts accepted requests, including those refused before initialisation, but not repeats for a
// unit already loading or loaded. Without a world it is 0.
int AdSdk::LoadRequests(AdFormat format) {
    eng::World* w = eng::World::TryGet();
    AdSdkModule* m = w ? w->GetModule<AdSdkModule>() : nullptr;
    return m ? m->loadRequests_[static_cast<int>(format)] : 0;
}
