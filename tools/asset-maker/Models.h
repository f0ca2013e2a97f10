#pragma once
// The mansion's models, each written to content/models/<name>.glb.
#include <string>
#include <vector>

#include "MeshBuilder.h"

namespace assets {

struct NamedModel {
    std::string name;
    Model model;
};

std::vector<NamedModel> AllModels();

}  // namespace assets
