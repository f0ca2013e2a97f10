#pragma once
// The record a simulated network reports for every ad it shows, with the revenue it earned.
#include <optional>
#include <string>

namespace engine {

struct AdImpression {
    std::string appVersion;
    std::string adUnitId;
    std::string adUnitName;
    std::string adUnitFormat;  // "Interstitial", "Rewarded" or "Banner"
    std::string id;            // unique per impression
    std::string currency = "USD";
    std::optional<double> publisherRevenue;  // [currency units]; absent when the network has no figure
    std::string adGroupId;
    std::string adGroupName;
    std::string adGroupType;
    int adGroupPriority = 0;
    std::string country;
    std::string precision;  // "exact", "estimated" or "undisclosed"
    std::string networkName;
    std::string networkPlacementId;
    std::string placement;  // the app-key network's placement; empty for the ad-unit network
    // The app-key network's name for the mediated network's configured instance that served the
    // ad; empty for the ad-unit network.
    std::string instanceName;

    // The impression JSON: "app_version", "adunit_id", "adunit_name", "adunit_format", "id",
    // "currency", "publisher_revenue" (null when absent), "adgroup_id", "adgroup_name",
    // "adgroup_type", "adgroup_priority", "country", "precision", "network_name",
    // "network_placement_id", and "placement" and "instance_name" when set.
    std::string ToJson() const;
};

}  // namespace engine
