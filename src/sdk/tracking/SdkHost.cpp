/*
 * Holds the installed host in a function-local static and falls back to a shared do-nothing host
 * without one.
 */
#include "sdk/tracking/SdkHost.h"

namespace sdk {
namespace {

ISdkHost*& Current() {
    static ISdkHost* host = nullptr;
    return host;
}

}  // namespace

void SdkHost::Set(ISdkHost* host) {
    Current() = host;
}

ISdkHost& SdkHost::Get() {
    static ISdkHost empty;
    ISdkHost* host = Current();
    return host != nullptr ? *host : empty;
}

}  // namespace sdk
