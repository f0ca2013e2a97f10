// Every kept fuzz input (the seeds and the regressions of fuzz/corpus/<target>/, and the content
// files fuzz/content-seeds.txt gives a target) replayed through the same checks the fuzzers run,
// built with the normal compiler so each test build runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzHarness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = MANSION_FUZZ_CORPUS_DIR;
const fs::path kContent = MANSION_FUZZ_CONTENT_DIR;

// The content folders fuzz/content-seeds.txt names for `target`.
std::vector<fs::path> ContentSeedFolders(const std::string& target) {
    std::vector<fs::path> folders;
    std::ifstream in(MANSION_FUZZ_CONTENT_SEEDS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, folder;
        if (fields >> name >> folder && name == target) folders.push_back(kContent / folder);
    }
    return folders;
}

std::vector<std::string> CorpusFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCorpus))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class KeptInputs : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptInputs, ReplayThroughTheirParserWithoutAFault) {
    const fuzz::Target* target = fuzz::FindTarget(GetParam());
    ASSERT_NE(target, nullptr) << "fuzz/corpus/" << GetParam() << "/ belongs to no target";
    std::vector<fs::path> folders = ContentSeedFolders(GetParam());
    folders.insert(folders.begin(), kCorpus / GetParam());
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder << " is missing";
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << kCorpus / GetParam();
    for (const fs::path& file : files) {
        // Printed first: a crash ends the process, and this line names the input that did it.
        std::printf("replaying %s\n", file.c_str());
        std::fflush(stdout);
        std::string problem;
        bool ok = false;
        try {
            ok = target->check(ReadAll(file), problem);
        } catch (const std::exception& e) {
            problem = std::string("an exception escaped the parser: ") + e.what();
        }
        EXPECT_TRUE(ok) << file << ": " << problem;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, KeptInputs, ::testing::ValuesIn(CorpusFolders()),
                         [](const auto& info) { return info.param; });

TEST(FuzzTargets, EachHasAFolderOfSeeds) {
    std::vector<std::string> folders = CorpusFolders();
    for (const fuzz::Target& t : fuzz::Targets())
        EXPECT_NE(std::find(folders.begin(), folders.end(), t.name), folders.end())
            << "fuzz/corpus/" << t.name << "/ is missing";
}

// Outside JSON nested far deeper than any real file: a reader must refuse it or read it, never
// exhaust the stack copying, printing or freeing it.
struct DeepCase {
    const char* target;
    const char* before;  // the input up to the nested value
    const char* after;
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.target; }

class DeepNesting : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepNesting, IsSurvivedByTheReader) {
    const DeepCase& c = GetParam();
    const fuzz::Target* target = fuzz::FindTarget(c.target);
    ASSERT_NE(target, nullptr) << c.target;
    constexpr std::size_t kDepth = 200000;
    std::string input = c.before + std::string(kDepth, '[') + std::string(kDepth, ']') + c.after;
    std::string problem;
    EXPECT_TRUE(target->check(input, problem)) << problem;
}

const DeepCase kDeepCases[] = {
    {"scene", R"({"objects": [{"name": "A", "position": )", "}]}"},
    {"template", R"({"root": {"name": "A", "components": [{"type": "BoxCollider", "center": )", "}]}}"},
    {"asset", R"({"type": "Material", "fields": {"color": )", "}}"},
    {"remote_config", R"({"INTERSTITIAL_AD_TIME_INTERVAL": )", "}"},
    {"scripted_input", R"([{"t": )", "}]"},
    {"impression_queue", "0\n\n[{\"id\": ", "}]"},
    {"revenue_handler", "POST\n/send-data/v1\n{\"id\": ", "}"},
};

INSTANTIATE_TEST_SUITE_P(Readers, DeepNesting, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.target); });

}  // namespace
