#pragma once
// Shapes for the mansion's models, built into one mesh per material: lathe (a profile turned
// about the y axis), extrusion (an outline raised along y), rounded boxes with bevelled edges
// and spheres. Every shape goes through a placement (scale, then turn about y, then move), so
// a model is written as a list of pieces in metres with its origin on the floor.
#include <array>
#include <map>
#include <string>
#include <vector>

namespace assets {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 Normalize(V3 v);
V3 Cross(V3 a, V3 b);

// Scale, then a turn about x (tilt), then about y (heading), then a move.
struct Place {
    V3 move;
    float heading = 0;  // [degrees] about +y
    float tilt = 0;     // [degrees] about +x
    V3 scale{1, 1, 1};
    V3 Point(V3 p) const;
    V3 Normal(V3 n) const;
};

struct Material {
    std::string name;
    std::array<float, 4> color{1, 1, 1, 1};
    float metallic = 0;
    float roughness = 0.7f;
    std::array<float, 3> emissive{0, 0, 0};
};

struct Surface {
    std::vector<float> positions;  // xyz
    std::vector<float> normals;    // xyz
    std::vector<unsigned> indices;
    unsigned Add(V3 p, V3 n);
};

// One node of a model: its surfaces by material name.
struct Part {
    std::string name;
    std::map<std::string, Surface> surfaces;

    // The profile runs bottom to top as (radius, height) pairs; a repeated point makes a crease.
    void Lathe(const std::string& material, const std::vector<std::array<float, 2>>& profile, int segments,
               const Place& at = {});
    // A star-shaped outline in x-z (seen from above, counter-clockwise) raised from y0 to y1,
    // capped both ends.
    void Extrude(const std::string& material, const std::vector<std::array<float, 2>>& outline, float y0,
                 float y1, const Place& at = {});
    // A box of `size` centred on the origin with edges rounded by `bevel`.
    void Box(const std::string& material, V3 size, float bevel, const Place& at = {});
    void Sphere(const std::string& material, float radius, int segments, const Place& at = {});
    void Cylinder(const std::string& material, float radius, float height, int segments,
                  const Place& at = {});
};

struct Model {
    std::vector<Material> materials;
    std::vector<Part> parts;
    Part& Add(const std::string& name);
};

// False with a reason when the file cannot be written.
bool WriteGlb(const Model& model, const std::string& path, std::string& error);

}  // namespace assets
