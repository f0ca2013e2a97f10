#pragma once
// Models from the content, read with TinyGLTF (glTF 2.0, .glb or .gltf with its buffers) and
// uploaded once as meshes of their own among the primitives. A model is a list of pieces: one
// per primitive of every node of its scene, with the node's placement in the model, its
// material's colour, glow and name.
//
// Files are read in the engine's axes as they are: +y up, +z the object's forward. The
// mansion's furniture shows its front to -z (the side the player walks up from) and
// characters face +z; files exported for the game keep to that.
#include <string>
#include <unordered_map>
#include <vector>

#include "PrimitiveMesh.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Matrix4.h"

namespace desktop {

struct ModelPiece {
    int mesh = 0;  // PrimitiveMeshes index
    engine::Matrix4 local;
    engine::Color color;
    float glow = 0;           // emissive strength, 0 .. a few
    engine::Vec3 glowCenter;  // of the piece's vertices, in the model's space
    std::string material;
    std::string node;
};

struct LoadedModel {
    std::vector<ModelPiece> pieces;
    engine::Bounds bounds;  // in the model's space
    bool translucent = false;
};

class ModelCache {
public:
    explicit ModelCache(PrimitiveMeshes& meshes) : meshes_(meshes) {}

    // The model at a content path, loaded on first use; nullptr when it cannot be read (logged
    // once with the file and the reason; the caller draws its fallback).
    const LoadedModel* Get(const std::string& path);
    // Reads a file without the GPU: false with a one-line reason naming the file.
    static bool Read(const std::string& file, std::vector<MeshData>& meshes, LoadedModel& out,
                     std::string& error);

private:
    PrimitiveMeshes& meshes_;
    std::unordered_map<std::string, LoadedModel> loaded_;
    std::unordered_map<std::string, bool> failed_;
};

}  // namespace desktop
