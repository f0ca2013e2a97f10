/*
 * Checks a URL strictly and then starts the launcher program with it, or only records it. Open
 * runs CheckUrl first, so nothing refused is launched or listed. Each started process id is kept
 * until Reap finds that process finished; Reap does not block, so it can run every frame.
 */
#include "engine/platform/UrlOpener.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

}  // namespace

// The first failing check sets the reason and ends the work. The host stays empty unless every
// check passes; the reason is left alone on success.
bool CheckUrl(std::string_view url, const std::vector<std::string>& allowedHosts, std::string& host,
              std::string& reason) {
    host.clear();
    if (url.empty()) {
        reason = "the URL is empty";
        return false;
    }
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // Some URL parsers read a backslash as a slash, so the host they see could differ from the
        // one checked here.
        if (u <= 0x20 || u >= 0x7f || c == '\\') {
            reason = "the URL holds a space, a control character, a backslash or a non-ASCII byte";
            return false;
        }
    }
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        reason = "the URL has no scheme";
        return false;
    }
    if (Lower(url.substr(0, schemeEnd)) != "https") {
        reason = "only https URLs are opened, not '" + std::string(url.substr(0, schemeEnd)) + "'";
        return false;
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) {
        reason = "user info in the URL is not allowed";
        return false;
    }
    std::string_view hostPart = authority;
    std::string_view port;
    if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        hostPart = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // Five digits at most keep stoi in range: 99999 converts and is then refused as above
        // 65535. An empty port, as in "host:", is refused too.
        bool digits = !port.empty() && port.size() <= 5 &&
                      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535) {
            reason = "the port '" + std::string(port) + "' is not a number from 1 to 65535";
            return false;
        }
    }
    // The all_of below is true for an empty range, so an empty host needs its own check.
    if (hostPart.empty()) {
        reason = "the URL has no host";
        return false;
    }
    if (!std::all_of(hostPart.begin(), hostPart.end(), IsHostChar)) {
        reason = "the host '" + std::string(hostPart) + "' is not a plain domain name";
        return false;
    }
    std::string lowered = Lower(hostPart);
    // The whole name must match: a listed domain does not admit its subdomains, and an empty list
    // refuses everything.
    bool allowed = std::any_of(allowedHosts.begin(), allowedHosts.end(),
                               [&lowered](const std::string& h) { return Lower(h) == lowered; });
    if (!allowed) {
        reason = "the host '" + lowered + "' is not on the allow-list";
        return false;
    }
    host = lowered;
    return true;
}

UrlOpener::UrlOpener(std::vector<std::string> allowedHosts, bool launch, std::string launcher)
    : allowedHosts_(std::move(allowedHosts)), launch_(launch), launcher_(std::move(launcher)) {}

UrlOpener::~UrlOpener() {
    Reap();
}

bool UrlOpener::Open(std::string_view url) {
    std::string host, reason;
    if (!CheckUrl(url, allowedHosts_, host, reason)) {
        Log::Warning("UrlOpener: refused to open '" + std::string(url) + "': " + reason);
        return false;
    }
    std::string text(url);
    if (launch_) {
        std::string program = launcher_;
        // The argument array takes writable char pointers and must end with a null, hence the
        // local copies.
        std::vector<char*> argv{program.data(), text.data(), nullptr};
        pid_t pid = 0;
        // posix_spawnp returns the error number instead of setting errno.
        int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
        if (rc != 0) {
            Log::Warning("UrlOpener: could not start '" + launcher_ + "' for " + text + ": " +
                         std::strerror(rc));
            return false;
        }
        children_.push_back(pid);
    }
    Log::Info("UrlOpener: " + std::string(launch_ ? "opening " : "recorded (not launched) ") + text);
    opened_.push_back(std::move(text));
    return true;
}

void UrlOpener::Reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child runs, so it stays listed. ECHILD means there is nothing
        // left to collect, so the id is dropped.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace engine
