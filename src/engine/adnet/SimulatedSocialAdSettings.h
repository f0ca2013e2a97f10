#pragma once
// The settings class of the social network's ad network, one of the networks the mediation
// SDKs mediate. Apps call it through the Android bridge to declare which restricted
// data-processing options apply to the user:
//
//     setDataProcessingOptions(Bundle options, int country, int state)
//
// The bridge has no array type, so the option list travels as a bundle of strings keyed "0",
// "1", ... (an empty bundle is the empty list). AdNet::Install registers the class.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NativeClass;

inline constexpr const char* kSocialAdSettingsClass = "com.social.ads.AdSettings";

struct DataProcessingDeclaration {
    std::vector<std::string> options;
    int country = 0;
    int state = 0;
};

class SimulatedSocialAdSettings {
public:
    std::shared_ptr<NativeClass> MakeClass(const std::shared_ptr<SimulatedSocialAdSettings>& self);

    const std::vector<DataProcessingDeclaration>& declarations() const { return declarations_; }
    // Makes the next declaration throw on the native side, as a broken plugin would.
    void FailNextCall() { failNext_ = true; }

private:
    std::vector<DataProcessingDeclaration> declarations_;
    bool failNext_ = false;
};

}  // namespace engine
