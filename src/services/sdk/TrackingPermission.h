#pragma once
// The operating system's ad-tracking permission. Android has no such prompt, so the check
// always passes on this platform; the facade still asks it, as on the platforms that prompt.
namespace sdk {

class TrackingPermission {
public:
    static bool Check() { return true; }
};

}  // namespace sdk
