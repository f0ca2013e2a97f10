// Credentials of the local configuration never reach a file the game writes: the log, the
// analytics events, crash reports and caches in the data folder, the preference store.
#include "SimProcess.h"
#include "engine/native/SecretMask.h"
#include "engine/scene/Content.h"
#include "services/sdk/LocalConfiguration.h"

namespace reliability {
namespace {

class Secrets : public SimFolder {};

TEST_F(Secrets, NoCredentialOfTheConfigurationIsWrittenAnywhere) {
    engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
    std::string error;
    auto config = sdk::LocalConfiguration::LoadResource(sdk::LocalConfiguration::kResource, error);
    ASSERT_TRUE(config.has_value()) << error;
    std::vector<std::string> secrets;
    for (const auto& [key, value] : *config)
        if (engine::SecretMask::IsSecretKey(key) && value.size() >= engine::SecretMask::kMinimumLength)
            secrets.push_back(value);
    ASSERT_FALSE(secrets.empty()) << "the shipped configuration holds no credential to look for";

    // A run that starts every provider, shows ads and reports impressions and attribution.
    fs::create_directories(dir_ / "run");
    std::string args = "--bot --offers accept --rewarded complete --consent granted --seconds 900 "
                       "--attribution non-organic:sim_source:sim_campaign --remote-config " MANSION_TEST_CONTENT_DIR
                       "/config/remote/default.json " + Isolated("run") + " --log " + (dir_ / "run/run.log").string() +
                       " --events " + (dir_ / "run/events.jsonl").string();
    ASSERT_EQ(RunSim(args), 0) << args;
    ASSERT_EQ(RunSim("prefs list --prefs " + (dir_ / "run/prefs.db").string(), dir_ / "run/prefs.txt"), 0);

    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "run")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string text = ReadFile(entry.path());
        for (const std::string& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << entry.path() << " holds the credential '" << secret << "'";
    }
    EXPECT_GE(files, 4u) << "the run wrote fewer files than expected; the check would prove little";
    EXPECT_FALSE(ReadFile(dir_ / "run/events.jsonl").empty());
}

}  // namespace
}  // namespace reliability
