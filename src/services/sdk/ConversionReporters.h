#pragma once
// The two conversion-value schemes. The store's privacy-preserving attribution takes one
// value 0..63; the standard scheme spends the range on lifetime ad revenue in even steps, the
// mid-core one on a steeper curve for games whose players earn more per install. The value
// only ever rises. On this platform nothing receives the value; it is kept for the dump.
#include "sdk/tracking/ConversionReporter.h"

namespace sdk {

class StandardConversionReporter final : public ConversionReporter {
public:
    static constexpr double kRevenueStep = 0.01;  // [currency units] of lifetime revenue per step
    void UpdateConversionValue(double lifetimeRevenue) override;
    int conversionValue() const { return value_; }

private:
    int value_ = 0;
};

class MidCoreConversionReporter final : public ConversionReporter {
public:
    void UpdateConversionValue(double lifetimeRevenue) override;
    int conversionValue() const { return value_; }

private:
    int value_ = 0;
};

}  // namespace sdk
