// Retries the preference store's pending writes after a failed flush, about once a second of real
// time, at the end of a frame. Writes never wait for a lock, so a retry costs a frame nothing.
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace eng {
namespace {

constexpr float kRetryEverySeconds = 1.0f;

class PrefsModule : public Module {
public:
    void AfterUpdate(float /*dt*/, float unscaledDt) override {
        if (!Prefs::SaveFailing()) {
            sinceRetry_ = 0;
            return;
        }
        sinceRetry_ += unscaledDt;
        if (sinceRetry_ < kRetryEverySeconds) return;
        sinceRetry_ = 0;
        Prefs::RetryPending();
    }

private:
    float sinceRetry_ = 0;
};

ENG_REGISTER_MODULE(PrefsModule);

}  // namespace
}  // namespace eng
