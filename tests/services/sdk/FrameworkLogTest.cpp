// The publisher framework's own services log through the filtered logger, under the categories
// its configuration lists; the SDK layer writes to the engine log whatever that configuration
// says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "logging/BuildKind.h"
#include "logging/ConfigStore.h"
#include "logging/Log.h"
#include "logging/LoggerConfiguratorConfigNode.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "services/sdk/ConsentService.h"

namespace {

namespace fs = std::filesystem;
using Talvik::Privacy::ConsentService;
using Talvik::Privacy::ConsentStatus;
using Talvik::Privacy::ConsentType;

// The shipped framework configuration with the categories named silenced (no severity passes).
nlohmann::json ShippedConfigurationSilencing(const std::vector<std::string>& silenced) {
    std::ifstream in(fs::path(MANSION_TEST_CONTENT_DIR) / "config" / "framework.json");
    nlohmann::json document = nlohmann::json::parse(in);
    for (auto& category : document["logger"]["predefinedCategories"]["categories"])
        if (std::find(silenced.begin(), silenced.end(), category["category"]) != silenced.end())
            category["logTypeFilter"] = 0;
    return document;
}

class FrameworkLogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mansion-framework-log-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::SetStore(&prefs_);
        // The development settings let every severity through, so the categories alone decide.
        Talvik::SetCurrentBuildKind(Talvik::BuildKind::Development);
        autogenerate_ = Talvik::Log::AutogenerateCategories();
        engine::Log::SetStderrEnabled(false);
        listener_ =
            engine::Log::AddListener([this](const engine::LogMessage& m) { lines_.push_back(m.text); });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        engine::Log::SetStderrEnabled(true);
        Talvik::Log::SetAutogenerateCategories(autogenerate_);
        Talvik::SetCurrentBuildKind(kind_);
        engine::PlayerPrefs::SetStore(nullptr);
        fs::remove_all(dir_);
    }
    // Reads the framework configuration from its file and puts its logger node in force, as
    // the logger's start-up does with the store's node.
    std::shared_ptr<Talvik::FilteredLoggerConfigurator::LoggerOutputConfig> Apply(
        const nlohmann::json& document) {
        fs::path file = dir_ / "framework.json";
        std::ofstream(file, std::ios::trunc) << document.dump(2);
        EXPECT_TRUE(store_.Open(file));
        auto node = store_.Get<Talvik::FilteredLoggerConfigurator::LoggerOutputConfig>("logger");
        EXPECT_NE(node, nullptr);
        Talvik::Log::AddConfig(node);
        Talvik::Log::SetAutogenerateCategories(node->CurrentBuildSettings().autogenerateCategories);
        return node;
    }
    bool Logged(const std::string& text) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    fs::path dir_;
    engine::MemoryPreferenceStore prefs_;
    Talvik::ConfigStore store_;
    std::vector<std::string> lines_;
    engine::Log::ListenerId listener_ = 0;
    bool autogenerate_ = false;
    Talvik::BuildKind kind_ = Talvik::CurrentBuildKind();
};

TEST_F(FrameworkLogTest, SilencingACategorySilencesExactlyTheLinesOfItsServices) {
    struct Case {
        std::vector<std::string> silenced;
        bool configLines;   // the configuration store's
        bool consentLines;  // the privacy consent service's
    };
    const Case cases[] = {
        {{}, true, true},
        {{"Talvik.Privacy"}, true, false},
        {{"Talvik.Config"}, false, true},
        {{"Talvik.Web", "Talvik.Threading"}, true, true},
        {{"Talvik.Privacy", "Talvik.Config"}, false, false},
        // The deepest configured prefix decides: the services' own entries still let them through.
        {{"Talvik"}, true, true},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& s : c.silenced) what += s + " ";
        SCOPED_TRACE("silenced: " + what);
        lines_.clear();
        prefs_.DeleteAll();
        auto node = Apply(ShippedConfigurationSilencing(c.silenced));

        Talvik::ConfigStore other;
        EXPECT_FALSE(other.Open(dir_ / "missing.json"));
        ConsentService consent;
        consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
        consent.SetAll(ConsentStatus::Denied);
        // The SDK layer's line does not go through the filtered logger.
        sdk::AdImpressionTracker::SetServerBaseUrl("revenue.example");
        sdk::AdImpressionTracker::SetServerBaseUrl(sdk::AdImpressionTracker::kDefaultServer);

        Talvik::Log::RemoveConfig(node);
        EXPECT_EQ(Logged("ConfigStore :: Open :: cannot read"), c.configLines);
        EXPECT_EQ(Logged("ConsentService :: SetConsentStatus :: analytics consent granted"), c.consentLines);
        EXPECT_EQ(Logged("ConsentService :: SetAll :: every consent denied"), c.consentLines);
        EXPECT_TRUE(Logged("AdImpressionTracker :: SetServerBaseUrl :: 'revenue.example'"));
    }
}

}  // namespace
