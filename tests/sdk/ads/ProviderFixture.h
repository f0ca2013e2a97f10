/*
 * Declares the gtest base for provider tests, together with a host that answers from a map and
 * keeps the logged analytics events. Tests derive from the fixture, adjust its settings, install
 * the networks, watch a provider and run frames, then look at what was recorded.
 */
#pragma once
// An ads provider over the simulated networks, with the layer above it recorded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/adnet/AdNet.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/tracking/SdkHost.h"

namespace testing_support {

class ProviderHost final : public sdk::ISdkHost {
public:
    std::string GetLocalParameter(const std::string& key) override;
    // Both lookups read the same map, so a test sets a parameter once for either call.
    std::string GetParameter(const std::string& key) override { return GetLocalParameter(key); }
    void LogEvent(const std::string& name, const sdk::AnalyticsParameters& p) override {
        events.emplace_back(name, p);
    }
    std::map<std::string, std::string> parameters;
    std::vector<std::pair<std::string, sdk::AnalyticsParameters>> events;
};

// What a provider raised, as "Event" or "Event:payload", with the real time and frame of each.
struct Raised {
    std::string what;
    double time;
    std::uint64_t frame;
};

class ProviderFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void InstallNetworks();  // AdNet::Install(settings_) and the bridge stand-ins
    void Watch(sdk::IAdsProvider& provider);
    void Frame(double dt = 1.0 / 60);
    void Run(double seconds);

    std::vector<Raised> Named(const std::string& what) const;
    // Matches the whole text: an event raised as "VideoFail:x" is not counted by
    // Count("VideoFail").
    long Count(const std::string& what) const { return static_cast<long>(Named(what).size()); }
    std::vector<std::string> Sequence() const;
    // Gives raised_.size() when there is no match from that position on.
    std::size_t IndexOf(const std::string& what, std::size_t from = 0) const;
    std::vector<std::string> LogLinesWith(const std::string& text) const;

    engine::AdNetSettings settings_;
    ProviderHost host_;
    engine::MemoryPreferenceStore store_;
    std::vector<Raised> raised_;
    // The handlers write to raised_, so these connections are dropped first in TearDown.
    std::vector<engine::ScopedConnection> watching_;
    std::vector<std::string> startAdRevenue_;
    std::vector<std::string> logLines_;
    engine::Log::ListenerId listener_ = 0;
};

}  // namespace testing_support
