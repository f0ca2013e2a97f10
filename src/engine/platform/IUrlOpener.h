#pragma once
// Opening a web page in the device's browser.
#include <string_view>

namespace engine {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False (and a warning naming the reason) when the URL is refused or cannot be opened.
    virtual bool Open(std::string_view url) = 0;
};

}  // namespace engine
