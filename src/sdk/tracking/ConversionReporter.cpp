/*
 * Registers each reporter as the current one on construction; destruction empties the slot only if
 * it still holds that reporter, so an older one cannot unregister a newer.
 */
#include "sdk/tracking/ConversionReporter.h"

namespace sdk {
namespace {

ConversionReporter*& Current() {
    static ConversionReporter* current = nullptr;
    return current;
}

}  // namespace

ConversionReporter::ConversionReporter() {
    Current() = this;
}

ConversionReporter::~ConversionReporter() {
    if (Current() == this) Current() = nullptr;
}

ConversionReporter* ConversionReporter::Instance() {
    return Current();
}

}  // namespace sdk
