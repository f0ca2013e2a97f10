#pragma once
// Values that must never reach a file or a report: credentials read from configuration.
// Whatever writes outside the process (the analytics events file, crash reports) passes its
// text through Mask(). Any thread.
#include <string>
#include <string_view>

namespace engine {

class SecretMask {
public:
    static constexpr std::string_view kReplacement = "***";
    // Values shorter than kMinimumLength are ignored: masking them would garble ordinary text.
    static constexpr std::size_t kMinimumLength = 6;

    static void Add(std::string_view secret);
    static void Clear();
    static std::size_t Count();
    // `text` with every occurrence of every secret replaced, longest secrets first.
    static std::string Mask(std::string_view text);
    // True when a configuration key names a credential ("devKey", "sdk_key", "secret", ...).
    static bool IsSecretKey(std::string_view key);
};

}  // namespace engine
