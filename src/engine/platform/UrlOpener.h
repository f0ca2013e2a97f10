#pragma once
// Opens https pages whose host is on the allow-list of the settings, in the desktop's browser.
//
// The launcher program gets the URL as its one argument, started directly (no shell ever
// parses the URL). Headless runs and tests record the URL instead of launching anything.
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "engine/platform/IUrlOpener.h"

namespace engine {

// The host of an acceptable URL in `host`; otherwise false with the reason. Accepted: the
// scheme https (any case), a plain domain name (letters, digits, '-', '.') on `allowedHosts`
// (compared without case), an optional port, and a path, query and fragment of printable ASCII
// without spaces or backslashes.
// Refused besides: user info ("user@host"), which would let one host pose as another.
bool CheckUrl(std::string_view url, const std::vector<std::string>& allowedHosts, std::string& host,
              std::string& reason);

class UrlOpener final : public IUrlOpener {
public:
    // `launch` false records instead of starting `launcher` (a program name searched on PATH,
    // or a path).
    UrlOpener(std::vector<std::string> allowedHosts, bool launch, std::string launcher = "xdg-open");
    ~UrlOpener() override;

    bool Open(std::string_view url) override;

    // Every URL accepted so far, launched or recorded.
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& allowedHosts() const { return allowedHosts_; }

    // Collects launcher processes that have exited; called once per frame.
    void Reap();

private:
    std::vector<std::string> allowedHosts_;
    bool launch_;
    std::string launcher_;
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;
};

}  // namespace engine
