// The publisher framework's own services log through the filtered logger, under the categories
// its configuration lists; the SDK layer writes to the engine log whatever that configuration
// says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/MainThread.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Content.h"
#include "logging/BuildKind.h"
#include "logging/ConfigStore.h"
#include "logging/Log.h"
#include "logging/LoggerConfiguratorConfigNode.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "services/framework/ApplicationActivity.h"
#include "services/framework/MainThreadDispatcher.h"
#include "services/framework/WebRequestProcessor.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/LocalConfiguration.h"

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

// A local port that nothing listens on: bound once to learn a free number, then closed.
int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

class FrameworkLogTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mansion-framework-log-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::SetStore(&prefs_);
        contentRoot_ = engine::Content::Root();
        engine::Content::SetRoot(dir_);  // empty: the framework's resources are missing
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
        engine::Content::SetRoot(contentRoot_);
        engine::MainThread::Clear();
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

    // Runs what the main thread owes until `done` holds; the HTTP worker is waited for, never timed.
    void DrainUntil(const bool& done) {
        for (int round = 0; round < 100 && !done; ++round) {
            engine::HttpClient::Shared().AwaitTransfers(30);
            engine::MainThread::Drain();
        }
    }

    fs::path dir_;
    fs::path contentRoot_;
    engine::MemoryPreferenceStore prefs_;
    Talvik::ConfigStore store_;
    std::vector<std::string> lines_;
    engine::Log::ListenerId listener_ = 0;
    bool autogenerate_ = false;
    Talvik::BuildKind kind_ = Talvik::CurrentBuildKind();
};

TEST_F(FrameworkLogTest, SilencingACategorySilencesExactlyTheLinesOfItsServices) {
    // Which services' lines are expected: the configuration store's, the consent service's,
    // the framework resources', the application activity's, the main-thread dispatcher's and
    // the web request processor's.
    struct Lines {
        bool config, privacy, assets, activity, threading, web;
    };
    struct Case {
        std::vector<std::string> silenced;
        Lines lines;
    };
    const Case cases[] = {
        {{}, {true, true, true, true, true, true}},
        {{"Talvik.Privacy"}, {true, false, true, true, true, true}},
        {{"Talvik.Config"}, {false, true, true, true, true, true}},
        {{"Talvik.Assets"}, {true, true, false, true, true, true}},
        {{"Talvik.Activity"}, {true, true, true, false, true, true}},
        {{"Talvik.Threading"}, {true, true, true, true, false, true}},
        {{"Talvik.Web"}, {true, true, true, true, true, false}},
        {{"Talvik.Localization"}, {true, true, true, true, true, true}},
        {{"Talvik.Web", "Talvik.Threading"}, {true, true, true, true, false, false}},
        {{"Talvik.Privacy", "Talvik.Config"}, {false, false, true, true, true, true}},
        // The deepest configured prefix decides: the services' own entries still let them through.
        {{"Talvik"}, {true, true, true, true, true, true}},
    };
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/send-data/v1";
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
        // The facade's own read of its local configuration, from a content folder without it.
        std::string error;
        EXPECT_FALSE(sdk::LocalConfiguration::LoadResource(sdk::LocalConfiguration::kResource, error));
        Talvik::Activity::ApplicationActivity activity;
        activity.OnApplicationPause(true);
        activity.OnApplicationPause(false);
        bool ran = false;
        Talvik::Threading::MainThreadDispatcher::Post([&ran] {
            ran = true;
            throw std::runtime_error("the answer had no body");
        });
        DrainUntil(ran);
        bool answered = false;
        engine::HttpRequest request;
        request.method = "POST";
        request.url = url;
        Talvik::Web::WebRequestProcessor::Send(std::move(request),
                                               [&answered](const engine::HttpResponse& r) {
                                                   EXPECT_EQ(r.error, engine::HttpError::Connect);
                                                   answered = true;
                                               });
        DrainUntil(answered);
        ASSERT_TRUE(answered);
        // The SDK layer's line does not go through the filtered logger.
        sdk::AdImpressionTracker::SetServerBaseUrl("revenue.example");
        sdk::AdImpressionTracker::SetServerBaseUrl(sdk::AdImpressionTracker::kDefaultServer);

        Talvik::Log::RemoveConfig(node);
        const Lines& l = c.lines;
        EXPECT_EQ(Logged("ConfigStore :: Open :: cannot read"), l.config);
        EXPECT_EQ(Logged("ConsentService :: SetConsentStatus :: analytics consent granted"), l.privacy);
        EXPECT_EQ(Logged("ConsentService :: SetAll :: every consent denied"), l.privacy);
        EXPECT_EQ(Logged("ResourceLoader :: Load :: the resource 'Android/AndroidConfiguration' is missing"),
                  l.assets);
        EXPECT_EQ(
            Logged("ApplicationActivity :: OnApplicationPause :: the application went to the background"),
            l.activity);
        EXPECT_EQ(
            Logged("ApplicationActivity :: OnApplicationPause :: the application is back in the foreground"),
            l.activity);
        EXPECT_EQ(Logged("MainThreadDispatcher :: Post :: a posted call threw: the answer had no body"),
                  l.threading);
        EXPECT_EQ(Logged("WebRequestProcessor :: Send :: POST " + url + " failed: connection failed"), l.web);
        // The engine's own lines stay whatever the framework's configuration says.
        EXPECT_TRUE(Logged("MainThread: a posted call threw: the answer had no body"));
        EXPECT_TRUE(Logged("AdImpressionTracker :: SetServerBaseUrl :: 'revenue.example'"));
    }
}

}  // namespace
