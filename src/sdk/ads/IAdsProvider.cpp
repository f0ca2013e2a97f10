/*
 * Defines the interface's defaulted virtual destructor out of line.
 */
#include "sdk/ads/IAdsProvider.h"

namespace sdk {

IAdsProvider::~IAdsProvider() = default;

}  // namespace sdk
