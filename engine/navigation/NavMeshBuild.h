#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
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

// A bake spread over calls, for a mesh too large to bake within one frame. Each Step sorts
// triangles into tiles or bakes tiles on the calling thread until its deadline; once sorted,
// up to `maxHelpers` threads (where threads can be made) bake tiles between the steps too.
// Finish gives the very mesh BakeNavMesh gives for the same triangles and settings.
class NavMeshBake {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kDefaultHelpers = 3;

    NavMeshBake(std::vector<glm::vec3> vertices, std::vector<int> indices, const NavMeshBuildSettings& settings,
                std::size_t maxHelpers = kDefaultHelpers);
    ~NavMeshBake();
    NavMeshBake(const NavMeshBake&) = delete;
    NavMeshBake& operator=(const NavMeshBake&) = delete;

    // Works until `until` (at least one tile or batch); true once every tile is baked.
    bool Step(Clock::time_point until);
    // The share of the work done, 0 to 1.
    double progress() const;
    // The mesh, once Step has said true; none, with `error` saying why, as BakeNavMesh.
    NavMeshPtr Finish(std::string& error);

private:
    struct Baked;
    void Sort(std::size_t until);
    void StartTiles();
    void BakeTiles(const std::atomic<bool>* stopAt, Clock::time_point until);

    std::vector<glm::vec3> m_vertices;
    std::vector<int> m_indices;
    NavMeshBuildSettings m_settings;
    std::size_t m_maxHelpers;
    std::string m_error;
    struct Setup;
    std::unique_ptr<Setup> m_setup;
    std::size_t m_sorted = 0;  // triangles sorted into tiles, times 3
    std::vector<std::vector<int>> m_buckets;
    std::vector<Baked> m_baked;
    bool m_tilesStarted = false;
    std::atomic<std::size_t> m_next{0}, m_finished{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_helpers;
};

// Bakes a tiled Detour navigation mesh with Recast. Every walkable polygon has area 0 and
// flags 1 (the area mask's bit 0). Returns none, with `error` saying why, when the
// settings are unusable or nothing walkable came out.
NavMeshPtr BakeNavMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                       const NavMeshBuildSettings& settings, std::string& error);

}  // namespace engine
