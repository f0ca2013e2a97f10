#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

namespace test_support {
namespace {

// Test names hold only word characters, but a parameterised one adds "/" and its index.
std::string Safe(std::string text) {
    for (char& c : text)
        if (c == '/' || c == ' ') c = '_';
    return text;
}

}  // namespace

TempFolder::TempFolder(const std::string& label) {
    std::string name = "mansion-" + std::to_string(::getpid());
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name += "-" + Safe(test->test_suite_name()) + "-" + Safe(test->name());
    if (!label.empty()) name += "-" + Safe(label);
    path_ = std::filesystem::path(::testing::TempDir()) / name;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // a previous run of the same process id
    std::filesystem::create_directories(path_, ec);
    if (ec) ADD_FAILURE() << "cannot make the test folder " << path_ << ": " << ec.message();
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test_support
