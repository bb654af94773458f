#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;

namespace engine {

// What a navigation mesh is baked from and for: world triangles, and the agent it must carry.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // the highest step an agent walks up
    float agentSlope = 45.0f;  // the steepest slope, degrees
    // 0: half the agent radius. Baking time grows with the square of 1 / voxelSize.
    float voxelSize = 0.0f;
    // Voxels along a tile's side. Small tiles bake faster (Recast's region building grows
    // faster than their area) at the cost of more tiles to stitch.
    int tileSize = 64;
    // Areas smaller than this (square world units) that lie apart from the rest are dropped:
    // the tops of single wall blocks, say.
    float minRegionArea = 2.0f;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// A setting's value as the messages that refuse one show it; and why `value` lies outside lo to
// hi ("radius: 1e+30 is not 0 to 100", then `unit`), naming the field, or empty when it lies
// inside (a value that is not a number never does).
std::string SettingText(float value);
std::string SettingOutOfRange(const char* field, float value, float lo, float hi, const std::string& unit = {});

// Bakes a tiled Detour navigation mesh with Recast. Every walkable polygon has area 0 and
// flags 1 (the area mask's bit 0). Returns none, with `error` saying why, when the
// settings are unusable or nothing walkable came out.
NavMeshPtr BakeNavMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                       const NavMeshBuildSettings& settings, std::string& error);

}  // namespace engine
