#pragma once
// A game with an impression tracker and a real revenue server on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "RevenueServer.h"
#include "engine/core/Log.h"
#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "sdk/tracking/ConversionReporter.h"
#include "sdk/tracking/SdkHost.h"

namespace testing_support {

// The layer above the tracker: configuration and the analytics bridge, recorded.
class RecordingHost final : public sdk::ISdkHost {
public:
    std::string GetLocalParameter(const std::string& key) override;
    std::string GetParameter(const std::string& key) override;
    void LogEvent(const std::string& name, const sdk::AnalyticsParameters& parameters) override;
    void LogEventOnce(const std::string& name) override { onceEvents.push_back(name); }

    std::map<std::string, std::string> parameters = {{"appId", "com.mansion.test"}};
    std::vector<std::string> onceEvents;
    std::vector<std::pair<std::string, sdk::AnalyticsParameters>> events;
};

class RecordingReporter final : public sdk::ConversionReporter {
public:
    void UpdateConversionValue(double lifetimeRevenue) override { values.push_back(lifetimeRevenue); }
    std::vector<double> values;
};

struct LogLine {
    engine::LogType type;
    std::string text;
    double gameTime;  // [seconds] when it was written
};

class TrackerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game's side: platform, attribution stand-in, host, preference store.
    void StartGame(engine::IPreferenceStore* store);
    void StopGame();
    sdk::AdImpressionTracker* MakeTracker();

    // One frame of `dt` real seconds (game time is capped by the engine), then frames of no
    // time until no request is in flight, so a request costs no game time.
    void Frame(double dt = 1.0 / 60);
    void Settle();
    // Frames until every record is accepted (false after `wallSeconds`).
    bool DeliverAll(sdk::AdImpressionTracker& tracker, double wallSeconds = 20);
    // The same as a running game sees it: frames of `dt`, each finding the previous request's
    // answer waiting, so one record is accepted per frame.
    bool DeliverFrameByFrame(sdk::AdImpressionTracker& tracker, double dt = 0.05, double wallSeconds = 20);
    // Frames of `dt` until `gameSeconds` of game time have passed.
    void RunGame(double gameSeconds, double dt = 0.05);

    static nlohmann::json Impression(const std::string& id, std::optional<double> revenue = 0.01);
    void Track(sdk::AdImpressionTracker& tracker, const std::string& id,
               const std::string& mediation = "MoPub", std::optional<double> revenue = 0.01);

    std::vector<nlohmann::json> Received() const;  // the server's records, in arrival order
    std::vector<std::string> ReceivedIds() const;
    std::vector<LogLine> LinesContaining(const std::string& text) const;

    revenue::RecordStore records_;
    revenue::FaultPlan faults_;
    std::unique_ptr<revenue::RevenueServer> server_;
    RecordingHost host_;
    std::unique_ptr<engine::IPreferenceStore> memoryStore_;
    std::vector<LogLine> log_;
    engine::Log::ListenerId listener_ = 0;
};

// The same over a real preference database in a temporary folder of the test's own.
class TrackerRestartFixture : public TrackerFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Closes the game and starts it again over the database at `path`.
    void OpenStore(const std::filesystem::path& path);
    // The database as a process killed right now would leave it: the last committed frame.
    std::filesystem::path CopyAsKilled();

    std::filesystem::path dir_;
    std::unique_ptr<engine::SqlitePreferenceStore> store_;
};

}  // namespace testing_support
