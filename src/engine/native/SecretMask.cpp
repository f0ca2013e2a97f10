#include "engine/native/SecretMask.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Secrets {
    std::mutex mutex;
    std::vector<std::string> values;  // longest first, so a secret inside another is not half-masked
};

Secrets& State() {
    static Secrets s;
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

void SecretMask::Add(std::string_view secret) {
    if (secret.size() < kMinimumLength) return;
    Secrets& s = State();
    std::lock_guard lock(s.mutex);
    if (std::find(s.values.begin(), s.values.end(), secret) != s.values.end()) return;
    s.values.emplace_back(secret);
    std::stable_sort(s.values.begin(), s.values.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void SecretMask::Clear() {
    Secrets& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
}

std::size_t SecretMask::Count() {
    Secrets& s = State();
    std::lock_guard lock(s.mutex);
    return s.values.size();
}

std::string SecretMask::Mask(std::string_view text) {
    Secrets& s = State();
    std::lock_guard lock(s.mutex);
    std::string out(text);
    for (const std::string& secret : s.values) {
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + kReplacement.size()))
            out.replace(at, secret.size(), kReplacement);
    }
    return out;
}

bool SecretMask::IsSecretKey(std::string_view key) {
    std::string k = Lower(key);
    for (const char* word : {"key", "secret", "token", "password", "signature", "credential"})
        if (k.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace engine
