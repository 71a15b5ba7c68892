/*
 * Turns the loaded analytics settings into the form the event sender takes. Settings starts from a
 * default-constructed AnalyticsSenderSettings and overwrites a value only when the configured one
 * passes its check, so a bad field costs one error line and leaves the others in effect.
 */
#include "services/AnalyticsConfig.h"

#include <fmt/format.h>

#include <cmath>

// No range is checked here; an out-of-range value stays in its field until Settings examines it.
void AnalyticsConfig::Reflect(eng::FieldVisitor& v) {
    v("collectorUrl", collectorUrl);
    v("batchSize", batchSize);
    v("maxEvents", maxEvents);
    v("batchDelaySeconds", batchDelaySeconds);
    v("retryFirstSeconds", retryFirstSeconds);
    v("retryMaxSeconds", retryMaxSeconds);
    v("connectTimeoutSeconds", connectTimeoutSeconds);
    v("requestTimeoutSeconds", requestTimeoutSeconds);
    v("exitWaitSeconds", exitWaitSeconds);
}

AnalyticsSenderSettings AnalyticsConfig::Settings(std::vector<std::string>& errors) const {
    AnalyticsSenderSettings s;
    auto bad = [&](const char* field, const std::string& value, const std::string& range) {
        errors.push_back(
            fmt::format("AnalyticsConfig: {} {} is outside {}; using the default", field, value, range));
    };
    // The cast to size_t comes after the range check, so a negative number cannot wrap to a huge
    // size: batchSize -1 reports "-1 is outside 1 to 500".
    auto whole = [&](const char* field, int value, int lo, int hi, size_t& out) {
        if (value >= lo && value <= hi)
            out = static_cast<size_t>(value);
        else
            bad(field, std::to_string(value), fmt::format("{} to {}", lo, hi));
    };
    // NaN and infinities take the error path too, leaving the output untouched.
    auto seconds = [&](const char* field, float value, double lo, double hi, double& out) {
        if (std::isfinite(value) && value >= lo && value <= hi)
            out = value;
        else
            bad(field, fmt::format("{}", value), fmt::format("{} to {} seconds", lo, hi));
    };
    // An empty URL is a valid choice and adds no error.
    if (!collectorUrl.empty()) {
        if (AnalyticsSenderSettings::IsCollectorUrl(collectorUrl))
            s.collectorUrl = collectorUrl;
        else
            errors.push_back("AnalyticsConfig: collectorUrl '" + collectorUrl +
                             "' is not an http or https URL; events stay in the outbox");
    }
    whole("batchSize", batchSize, 1, 500, s.batchSize);
    whole("maxEvents", maxEvents, 10, 1000000, s.maxEvents);
    seconds("batchDelaySeconds", batchDelaySeconds, 0, 300, s.batchDelay);
    seconds("retryFirstSeconds", retryFirstSeconds, 0.01, 3600, s.retryFirst);
    // The lower bound is the retryFirst settled one line earlier, so these two calls must keep
    // their order.
    seconds("retryMaxSeconds", retryMaxSeconds, s.retryFirst, 86400, s.retryMax);
    seconds("connectTimeoutSeconds", connectTimeoutSeconds, 0.1, 60, s.connectTimeout);
    seconds("requestTimeoutSeconds", requestTimeoutSeconds, 0.1, 120, s.requestTimeout);
    seconds("exitWaitSeconds", exitWaitSeconds, 0, 30, s.exitWait);
    return s;
}
