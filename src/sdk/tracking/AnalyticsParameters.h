#pragma once
// The parameters of one analytics event: string keys with typed values, in the order given.
//
//     sdk::AnalyticsParameters p{{"ad_type", "rewarded"}, {"value", 0.5}};
//
// The native bundle carries strings, booleans, 32- and 64-bit integers, floats and doubles;
// a value of any other kind (UnsupportedValue, e.g. a date or a list from a caller) is left out
// of the bundle without notice. A key given twice keeps its first place and its last value.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

struct UnsupportedValue {
    std::string description;
    bool operator==(const UnsupportedValue&) const = default;
};

using AnalyticsValue = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double, UnsupportedValue>;
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

}  // namespace sdk
