#pragma once
// A folder of the running test's own, under the system temp folder (or TEST_TMPDIR), named
// after the test and the process so parallel runs never share one; it goes, with everything
// in it, when the object does. Tests write files only in such a folder.
#include <filesystem>
#include <string>

namespace test_support {

class TempFolder {
public:
    // `label` tells apart several folders of one test.
    explicit TempFolder(const std::string& label = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Leaves the folder in place for a look after a failure.
    void Keep() { kept_ = true; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// The whole of a file, as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace test_support
