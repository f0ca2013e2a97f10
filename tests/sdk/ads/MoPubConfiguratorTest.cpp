/*
 * Checks how the host's parameters become a log level and a list of mediated networks. The tests
 * fill host_.parameters and call the configurator's static functions directly, so no provider has
 * to be created. The order of the resulting list comes from the configurator, not from the order
 * in which parameters are given.
 */
#include "ProviderFixture.h"

#include "sdk/ads/MoPubConfigurator.h"

namespace {

using engine::AdLogLevel;
using sdk::MoPubConfigurator;
using testing_support::ProviderFixture;

using MoPubConfiguratorTest = ProviderFixture;

TEST_F(MoPubConfiguratorTest, OnlyTheExactWordsInfoAndDebugSelectALogLevel) {
    const std::pair<const char*, AdLogLevel> cases[] = {
        {"Info", AdLogLevel::Info},  {"Debug", AdLogLevel::Debug}, {"info", AdLogLevel::None},
        {"DEBUG", AdLogLevel::None}, {"", AdLogLevel::None},       {"Verbose", AdLogLevel::None},
    };
    // Matching is case-sensitive, and text that is not recognised, the empty one included, falls
    // back to None.
    for (auto [text, level] : cases) {
        host_.parameters["MP_LOG_LEVEL"] = text;
        EXPECT_EQ(MoPubConfigurator::LogLevel(), level) << '"' << text << '"';
    }
    // The numeric values are pinned too; they fall as the output grows more detailed.
    EXPECT_EQ(static_cast<int>(AdLogLevel::Info), 30);
    EXPECT_EQ(static_cast<int>(AdLogLevel::Debug), 20);
    EXPECT_EQ(static_cast<int>(AdLogLevel::None), 70);
}

TEST_F(MoPubConfiguratorTest, ANetworkIsAddedOnlyWithAllItsParametersInTheFixedOrder) {
    // Vungle is listed first here and comes last in the result. Chartboost gets its id alone, so
    // it must be left out without disturbing its neighbours.
    host_.parameters = {
        {"Vungle_id", "v-1"},       {"ChartBoost_id", "cb-1"},        {"AppLovin_id", "al-1"},
        {"AdColony_appId", "ac-1"}, {"adColony_allZoneIds", "z1,z2"}, {"Fyber_AppId", "fy-1"}};
    auto config = MoPubConfigurator::GetConfiguration("rv-unit");
    EXPECT_EQ(config.adUnitId, "rv-unit");
    std::vector<std::string> classes;
    for (const auto& n : config.mediatedNetworks) classes.push_back(n.adapterClass);
    EXPECT_EQ(classes,
              (std::vector<std::string>{"FyberAdapterConfiguration", "AdColonyAdapterConfiguration",
                                        "AppLovinAdapterConfiguration", "VungleAdapterConfiguration"}))
        << "Chartboost lacks its signature";
    EXPECT_EQ(config.mediatedNetworks[1].settings.at("allZoneIds"), "z1,z2");
    EXPECT_EQ(config.mediatedNetworks[2].settings.at("sdk_key"), "al-1");
    // Four lines for four added networks; AppLovin writes one more line of its own.
    EXPECT_EQ(LogLinesWith("MoPubConfiguration :: AddProividerIfPossible :: ").size(), 4u);
    EXPECT_EQ(LogLinesWith("MoPubConfiguration :: AddAppLovinIfPossible").size(), 1u);

    logLines_.clear();
    host_.parameters.clear();
    EXPECT_TRUE(MoPubConfigurator::GetConfiguration("rv-unit").mediatedNetworks.empty());
    EXPECT_EQ(LogLinesWith("MoPubConfiguration :: AddAppLovinIfPossible").size(), 1u)
        << "written whether or not the network is added";
    EXPECT_TRUE(LogLinesWith("AddProividerIfPossible").empty());
}

}  // namespace
