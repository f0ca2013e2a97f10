#pragma once
// The Android class names of the publisher's native plugins, as the game's bridge code calls
// them and as the simulated plugins register themselves.
namespace engine::native {

inline constexpr const char* kAnalyticsClass = "com.veltrin.sdk.firebase.core.Analytics";
inline constexpr const char* kRemoteConfigClass = "com.veltrin.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
inline constexpr const char* kCrashReportingClass = "com.veltrin.sdk.firebase.crashlytics.Crashlytics";
inline constexpr const char* kDeviceServicesClass = "com.veltrin.sdk.device.DeviceServices";
inline constexpr const char* kAttributionClass = "com.veltrin.sdk.attribution.AttributionSdk";

// The scene objects the native side answers to.
inline constexpr const char* kRemoteConfigReceiver = "FirebaseRemoteConfig";
inline constexpr const char* kAppInstanceIdReceiver = "FirebaseManager";

}  // namespace engine::native
