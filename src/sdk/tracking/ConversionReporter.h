#pragma once
// Turns the install's lifetime ad revenue into the conversion value of the store's
// privacy-preserving attribution. The facade creates one reporter at start (the standard or
// the mid-core one); the impression tracker feeds it through Instance().
namespace sdk {

class ConversionReporter {
public:
    ConversionReporter();
    virtual ~ConversionReporter();
    ConversionReporter(const ConversionReporter&) = delete;
    ConversionReporter& operator=(const ConversionReporter&) = delete;

    // The reporter made last and still alive; nullptr when none is registered.
    static ConversionReporter* Instance();

    virtual void UpdateConversionValue(double lifetimeRevenue) = 0;
};

}  // namespace sdk
