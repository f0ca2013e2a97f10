/*
 * Sends messages straight to the output classes, without a logger, and compares what comes out in
 * the engine log or on standard output. Both Log overloads are used, with and without a context.
 * The last test looks output types up by name and compares addresses, so a lookup must give the
 * one shared type object.
 */
#include <gtest/gtest.h>

#include "LoggingTestSupport.h"
#include "engine/core/Object.h"
#include "logging/ConsoleOutput.h"
#include "logging/OstraOutput.h"

namespace logging_test {
namespace {

using Output::ConsoleOutput;
using Output::OstraOutput;

// Five calls give three lines, because the combined mask All and the empty None match no single
// severity. The capture has to exist before the first call to see it.
TEST(OstraOutput, WritesEachSeverityAsTheMatchingEngineLogLineAndNothingElse) {
    EngineLogCapture engineLog;
    OstraOutput output;
    engine::Object context;
    output.Log("i", 9, Severity::Info);
    output.Log("w", 0, Severity::Warning, &context);
    output.Log("e", 0, Severity::Error, nullptr);
    output.Log("all", 0, Severity::All);
    output.Log("none", 0, Severity::None);

    auto lines = engineLog.Lines();
    // Asserted, not expected: the indexing below would run past the end if lines were missing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, engine::LogType::Info);
    EXPECT_EQ(lines[0].text, "i");
    EXPECT_EQ(lines[1].type, engine::LogType::Warning);
    EXPECT_EQ(lines[1].text, "w");
    EXPECT_EQ(lines[2].type, engine::LogType::Error);
    EXPECT_EQ(lines[2].text, "e");
}

TEST(ConsoleOutput, WritesTheMessageAndALineEndForTheThreeSeveritiesOnly) {
    ConsoleOutput output;
    testing::internal::CaptureStdout();
    output.Log("info", 0, Severity::Info);
    output.Log("warning", 0, Severity::Warning, nullptr);
    output.Log("error", 0, Severity::Error);
    output.Log("all", 0, Severity::All);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info\nwarning\nerror\n");
}

TEST(OutputType, FindsOutputClassesByCurrentAndEarlierNames) {
    EXPECT_EQ(FindOutputType("Talvik.FilteredLogger.Output.OstraOutput"), &OstraOutputType());
    EXPECT_EQ(FindOutputType("FilteredLogger.Output.OstraOutput"), &OstraOutputType());
    EXPECT_EQ(FindOutputType("FilteredLogger.Output.ConsoleOutput"), &ConsoleOutputType());
    EXPECT_EQ(FindOutputType("Talvik.FilteredLogger.Output.Nowhere"), nullptr);
    // Evaluating fullName calls SpyTypeA first, which registers the type before the lookup runs.
    EXPECT_EQ(FindOutputType(SpyTypeA().fullName), &SpyTypeA());
}

}  // namespace
}  // namespace logging_test
