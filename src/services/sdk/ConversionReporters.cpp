/*
 * Maps lifetime ad revenue to a conversion value, each scheme with its own curve, and keeps the
 * highest value reached.
 */
#include "services/sdk/ConversionReporters.h"

#include <algorithm>
#include <cmath>

namespace sdk {

void StandardConversionReporter::UpdateConversionValue(double lifetimeRevenue) {
    // Written as a negation so that NaN is turned away along with zero and negative revenue.
    if (!(lifetimeRevenue > 0)) return;
    // Revenue of 0.255 gives floor(25.5) = 25; capping before the cast keeps huge sums within int.
    int v = static_cast<int>(std::min(63.0, std::floor(lifetimeRevenue / kRevenueStep)));
    value_ = std::max(value_, v);
}

void MidCoreConversionReporter::UpdateConversionValue(double lifetimeRevenue) {
    if (!(lifetimeRevenue > 0)) return;
    // Logarithmic: a cent reaches 1, a dollar about 32, ten dollars 63.
    int v = static_cast<int>(std::clamp(std::floor(std::log2(lifetimeRevenue * 100.0 + 1.0) * 63.0 / std::log2(1001.0)), 0.0, 63.0));
    value_ = std::max(value_, v);
}

}  // namespace sdk
