// The same seed and inputs give the same run: the same events file and the same final scene
// dump, byte for byte, in fresh processes; the events file is also the golden one kept here
// (tests/sim keeps a golden dump).
#include "SimProcess.h"

namespace reliability {
namespace {

struct GoldenRun {
    const char* name;  // golden/<name>.events.jsonl
    const char* args;
};

const GoldenRun kRuns[] = {
    // The bot plays ten minutes with the offers accepted and every rewarded video watched.
    {"bot_offers_ads", "--bot --offers accept --rewarded complete --consent granted --seconds 600 --seed 5"},
    // A scripted walk with taps on the settings button.
    {"scripted_input", "--input " MANSION_TEST_DATA_DIR "/inputs/walk_and_settings.json --consent granted --seconds 40 --seed 2"},
};

class Determinism : public SimFolder, public ::testing::WithParamInterface<GoldenRun> {
protected:
    struct Outputs {
        std::string events, dump;
    };
    Outputs Run(const std::string& run, const std::string& args) {
        fs::create_directories(dir_ / run);
        fs::path events = dir_ / run / "events.jsonl", dump = dir_ / run / "dump.json";
        std::string all = args + " " + Isolated(run) + " --events " + events.string() + " --dump-scene " + dump.string();
        EXPECT_EQ(RunSim(all), 0) << all;
        return {ReadFile(events), ReadFile(dump)};
    }

    // Compares with the golden file, or writes it with MANSION_UPDATE_GOLDEN=1.
    static void ExpectGolden(const std::string& file, const std::string& text) {
        fs::path golden = fs::path(MANSION_TEST_DATA_DIR) / "golden" / file;
        if (std::getenv("MANSION_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << text;
        ASSERT_TRUE(fs::exists(golden)) << "missing " << golden << " (run with MANSION_UPDATE_GOLDEN=1 to write it)";
        EXPECT_TRUE(ReadFile(golden) == text)
            << golden << " differs from this run; if the change is meant, rerun with MANSION_UPDATE_GOLDEN=1";
    }
};

TEST_P(Determinism, TheSameSeedAndInputsGiveTheSameEventsAndDumpByteForByte) {
    const GoldenRun& r = GetParam();
    Outputs first = Run("first", r.args);
    Outputs second = Run("second", r.args);
    ASSERT_FALSE(first.events.empty());
    ASSERT_FALSE(first.dump.empty());
    EXPECT_TRUE(first.events == second.events) << "the events files of two identical runs differ";
    EXPECT_TRUE(first.dump == second.dump) << "the dumps of two identical runs differ";
    ExpectGolden(std::string(r.name) + ".events.jsonl", first.events);
}

INSTANTIATE_TEST_SUITE_P(Runs, Determinism, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

class Seeds : public SimFolder {};

// Without this the checks above would pass for a runner that ignores its seed.
TEST_F(Seeds, AnotherSeedGivesAnotherRun) {
    auto dump = [&](const std::string& run, int seed) {
        fs::create_directories(dir_ / run);
        fs::path file = dir_ / run / "dump.json";
        EXPECT_EQ(RunSim("--bot --consent granted --seconds 120 --seed " + std::to_string(seed) + " " +
                         Isolated(run) + " --dump-scene " + file.string()),
                  0);
        return ReadFile(file);
    };
    std::string one = dump("seed1", 1);
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, dump("seed2", 2));
}

}  // namespace
}  // namespace reliability
