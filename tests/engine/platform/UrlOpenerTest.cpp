/*
 * Checks which URLs the opener lets through and how it hands them to a launcher program. A table
 * of cases goes through the installed platform and is judged by the return value, the log and the
 * list of opened URLs. The launch tests build an opener of their own with launching switched on:
 * one launcher is a script that records its arguments, the other does not exist.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "PlatformTestSupport.h"
#include "engine/platform/UrlOpener.h"

namespace {

namespace fs = std::filesystem;
using platform_test::LogCapture;

const std::vector<std::string> kAllowed{"legal.example.com", "Help.Example.org"};

struct UrlCase {
    const char* url;
    bool opened;
    const char* reason;  // part of the warning when refused
};

class UrlOpenerTest : public platform_test::PlatformTest {
protected:
    engine::PlatformSettings Settings() override {
        engine::PlatformSettings s;
        s.urlAllowedHosts = kAllowed;
        return s;
    }
};

TEST_F(UrlOpenerTest, OnlyHttpsUrlsOnAllowedHostsAreOpened) {
    // A host must match an entry as a whole: a subdomain, a longer name that begins with an
    // allowed host, and a trailing dot are all refused. Capitals in the scheme or host are
    // accepted, and so is port 443 when written out.
    const UrlCase cases[] = {
        {"https://legal.example.com/harvo-privacy-policy/", true, ""},
        {"HTTPS://LEGAL.example.com/the-terms-of-service/", true, ""},
        {"https://help.example.org", true, ""},
        {"https://legal.example.com:443/page?a=1&b=2#top", true, ""},
        {"http://legal.example.com/", false, "only https"},
        {"javascript:alert(1)", false, "no scheme"},
        {"file:///etc/passwd", false, "only https"},
        {"https://evil.example.net/", false, "not on the allow-list"},
        {"https://legal.example.com.evil.net/", false, "not on the allow-list"},
        {"https://sub.legal.example.com/", false, "not on the allow-list"},
        {"https://legal.example.com./", false, "not on the allow-list"},
        {"https://legal.example.com@evil.net/", false, "user info"},
        {"https://evil.net\\@legal.example.com/", false, "backslash"},
        {"https://legal.example.com/a b", false, "space"},
        {"https://legal.example.com/\n", false, "control character"},
        {"https://legal.example.com/caf\xc3\xa9", false, "non-ASCII"},
        {"https://legal.example.com:99999/", false, "port"},
        {"https://legal.example.com:/", false, "port"},
        {"https:///path", false, "no host"},
        {"https://legal.example.com%2eevil.net/", false, "plain domain name"},
        {"", false, "empty"},
    };
    engine::UrlOpener& opener = engine::Platform::urlOpener();
    // Runs alongside the opener's list. It reaches 4 after the first four cases and stays there,
    // so a refused URL that slipped into the list would show.
    std::size_t opened = 0;
    for (const UrlCase& c : cases) {
        // New for each case, so a refused URL has to give exactly one warning of its own.
        LogCapture warnings;
        EXPECT_EQ(engine::Platform::urls().Open(c.url), c.opened) << c.url;
        if (c.opened) {
            ++opened;
            EXPECT_TRUE(warnings.lines.empty()) << c.url;
            ASSERT_EQ(opener.opened().size(), opened);
            // The record keeps the URL as it was passed, for example with HTTPS and LEGAL still in
            // capitals.
            EXPECT_EQ(opener.opened().back(), c.url);
        } else {
            ASSERT_EQ(warnings.lines.size(), 1u) << c.url;
            EXPECT_NE(warnings.lines[0].find(c.reason), std::string::npos)
                << c.url << ": " << warnings.lines[0];
            EXPECT_EQ(opener.opened().size(), opened) << c.url;
        }
    }
}

// A folder that lasts as long as the object, for tests that run without a fixture.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mansion-url-XXXXXX").string();
        // An empty path marks a failure. The user has to check for it, and the destructor then
        // removes nothing.
        path = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

TEST(UrlLaunch, TheLauncherGetsTheUrlAsItsOneArgumentWithoutAShell) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    fs::path script = fs::path(dir.path) / "fake-open";
    fs::path record = fs::path(dir.path) / "args.txt";
    {
        std::ofstream out(script);
        // The script writes the number of arguments and the first argument to a .tmp file and then
        // renames it. The record thus appears in one step, and the waiting loop below cannot read
        // half of it.
        out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
            << record.string() << ".tmp\" \"" << record.string() << "\"\n";
    }
    // Includes the execute bit, without which the script could not be started.
    fs::permissions(script, fs::perms::owner_all);
    // A shell would run the command substitutions; the launcher must see them as text.
    const std::string url = "https://legal.example.com/$(touch%20pwned);x=`id`&y=1";
    engine::UrlOpener opener(kAllowed, true, script.string());
    ASSERT_TRUE(opener.Open(url));

    // The script runs as its own process and may not be done when Open returns. The limit of 10 s
    // makes a launcher that writes nothing fail the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(record));
    std::ifstream in(record);
    std::string count, argument;
    // The first line must be 1 and the second the URL. Splitting at the semicolon or the
    // ampersand, or running a substitution, would change what is recorded.
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    opener.Reap();
}

TEST(UrlLaunch, AMissingLauncherIsAWarningAndNothingCountsAsOpened) {
    LogCapture warnings;
    engine::UrlOpener opener(kAllowed, true, "/nonexistent/launcher");
    // The host is allowed, so the failed start alone makes Open return false and keeps the URL out
    // of the list.
    EXPECT_FALSE(opener.Open("https://legal.example.com/"));
    EXPECT_TRUE(opener.opened().empty());
    EXPECT_TRUE(warnings.Contains("could not start"));
}

}  // namespace
