/*
 * Turns an impression record into compact JSON text, with the keys in the order they are assigned,
 * which ordered_json preserves.
 */
#include "engine/adnet/AdImpression.h"

#include <nlohmann/json.hpp>

namespace engine {

std::string AdImpression::ToJson() const {
    nlohmann::ordered_json j;
    j["app_version"] = appVersion;
    j["adunit_id"] = adUnitId;
    j["adunit_name"] = adUnitName;
    j["adunit_format"] = adUnitFormat;
    j["id"] = id;
    j["currency"] = currency;
    // A default-made JSON value is null, so the key is present even without a figure.
    j["publisher_revenue"] =
        publisherRevenue ? nlohmann::ordered_json(*publisherRevenue) : nlohmann::ordered_json();
    j["adgroup_id"] = adGroupId;
    j["adgroup_name"] = adGroupName;
    j["adgroup_type"] = adGroupType;
    j["adgroup_priority"] = adGroupPriority;
    j["country"] = country;
    j["precision"] = precision;
    j["network_name"] = networkName;
    j["network_placement_id"] = networkPlacementId;
    if (!placement.empty()) j["placement"] = placement;
    if (!instanceName.empty()) j["instance_name"] = instanceName;
    // An indent of -1 keeps the text on one line. The replace handler puts U+FFFD in place of
    // invalid UTF-8, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
