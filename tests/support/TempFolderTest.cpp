/*
 * Checks the temp folder against the real file system: it lasts as long as its object, and labels
 * keep two folders of one test apart.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(TempFolderTest, ATestsFolderHoldsWhatItWritesAndGoesWithEverythingInIt) {
    // The path is copied out of the inner scope, since the folder object is already destroyed when
    // the last check needs it.
    fs::path kept;
    {
        test_support::TempFolder folder;
        kept = folder.path();
        ASSERT_TRUE(fs::is_directory(kept));
        EXPECT_NE(kept.filename().string().find("ATestsFolderHoldsWhatItWrites"), std::string::npos)
            << "named after the test, so a leftover says whose it is";
        fs::create_directories(folder / "nested");
        std::ofstream(folder / "nested" / "events.jsonl") << "{}\n";
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolderTest, TwoFoldersOfOneTestAreApart) {
    test_support::TempFolder store("store"), events("events");
    EXPECT_NE(store.path(), events.path());
    EXPECT_TRUE(fs::is_directory(store.path()));
    EXPECT_TRUE(fs::is_directory(events.path()));
}

}  // namespace
