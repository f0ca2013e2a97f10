#pragma once
// The remote configuration: key/value settings fetched through the native remote-configuration
// component and kept as strings. Everything that reads a remote value goes through
// GetValueForKey, which answers "" while nothing was fetched (callers then use their default).
//
// The facade creates the object "FirebaseRemoteConfig" once the player has answered the
// analytics consent, calls Initialize() once, fetches when the initialised event is raised,
// and fetches again whenever the app returns from the background.
//
// The native component answers by messages to this object (the receivers below). A fetch ends
// with exactly one of the two fetched events; a failed fetch, whatever its cause, leaves the
// values that were there.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/NativeValue.h"

namespace sdk {

class FirebaseRemoteConfig : public engine::Component {
    MANSION_COMPONENT(FirebaseRemoteConfig, engine::Component)
public:
    static constexpr int kMinimumFetchInterval = 3600;  // [seconds]

    static void Describe(engine::ComponentType& t);

    static inline engine::Ref<FirebaseRemoteConfig> instance;

    static bool FirebaseConfigInitialized() { return firebaseConfigInitialized_; }
    static bool FirebaseConfigReady() { return firebaseConfigReady; }      // a fetch has succeeded
    static bool FirebaseConfigFetched() { return firebaseConfigFetched; }  // a fetch has ended

    static inline engine::Event<> FirebaseRemoteConfigInitializedSuccessfulEvent;
    static inline engine::Event<> FirebaseRemoteConfigFetchedSuccessfulEvent;
    static inline engine::Event<> FirebaseRemoteConfigFetchedFailEvent;

    static void Initialize();
    static void FetchFirebaseRemoteConfig();
    void FetchRemoteConfig();
    // "" when there is no live component, nothing fetched, or no such key.
    static std::string GetValueForKey(std::string_view key);

    // Receivers the native component invokes.
    void ConfigInitialized(const std::string& message);
    void OnInitializeSucceeded();
    void OnInitializeFailed();
    void ConfigLoadFailed(const std::string& message);
    void OnFetchFailed();
    void OnFetchSucceeded();
    void ConfigJsonReceiver(const std::string& json);

    const std::map<std::string, std::string, std::less<>>& remoteConfigs() const { return remoteConfigs_; }

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    // Forgets the run's state and listeners (tests, hosts that restart the layer).
    static void ResetClassState();

private:
    void InitializeNative(int minimumFetchInterval);
    void FetchNative();
    void GetRemoteConfigData();
    void FetchSucceeded();
    void FetchFailed();

    static inline bool firebaseConfigInitialized_ = false;
    static inline bool firebaseConfigReady = false;
    static inline bool firebaseConfigFetched = false;

    engine::NativeObject remoteConfigJava;
    std::map<std::string, std::string, std::less<>> remoteConfigs_;
    int valueCount_ = 0;  // shown in scene dumps
};

}  // namespace sdk
