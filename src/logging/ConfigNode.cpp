/*
 * Supplies the base validation step, which reports a node whose key is empty.
 */
#include "logging/ConfigNode.h"

namespace Talvik::Config {

void ConfigNode::Validate(std::vector<std::string>& problems) {
    if (key_.empty()) problems.emplace_back("a configuration node was read without a key");
}

}  // namespace Talvik::Config
