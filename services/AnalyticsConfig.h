// Where and how the analytics outbox is sent (content/config/AnalyticsConfig.json). The runner's
// `--collector URL` replaces collectorUrl.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "services/AnalyticsSender.h"

class AnalyticsConfig : public eng::Asset {
    ENG_ASSET(AnalyticsConfig)

    // http:// or https:// URL the batches are POSTed to; empty: events stay in the outbox.
    std::string collectorUrl;
    int batchSize = 50;                  // events per POST, 1 to 500
    int maxEvents = 10000;               // events the outbox keeps at most, 10 to 1000000
    float batchDelaySeconds = 2.0f;      // 0 to 300
    float retryFirstSeconds = 1.0f;      // 0.01 to 3600
    float retryMaxSeconds = 60.0f;       // retryFirstSeconds to 86400
    float connectTimeoutSeconds = 2.0f;  // 0.1 to 60
    float requestTimeoutSeconds = 5.0f;  // 0.1 to 120
    float exitWaitSeconds = 3.0f;        // 0 to 30

    void Reflect(eng::FieldVisitor& v) override;

    // The sender's settings. A value outside its range adds an error line to `errors` and keeps
    // the default; a collector URL that is not http(s) adds one and means no collector.
    AnalyticsSenderSettings Settings(std::vector<std::string>& errors) const;
};
