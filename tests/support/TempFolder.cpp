#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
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
    if (kept_) return;
    std::error_code ec;
    // A test of a read-only folder may leave it so.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace test_support
