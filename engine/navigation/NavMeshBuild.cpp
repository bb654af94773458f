/*
 * Bakes triangles into a tiled Detour navigation mesh. BakeNavMesh checks the settings, converts
 * them to voxels, lays a grid of square tiles over the ground and sorts the triangles into the
 * tiles they touch. BuildTile takes one tile's triangles through Recast, from heightfield to
 * polygons, and packs them into a block that the mesh then owns. One failing tile ends the whole
 * bake with a null result and a message in `error`.
 */
#include "engine/navigation/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Carries the free function in its type, so each early return in BuildTile releases what was
// allocated so far.
template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// A Detour filter passes a polygon only if it has at least one of the included flags, so one with
// flags 0 is left out.
constexpr unsigned short kWalkFlag = 1;

// Does not free its data: whoever gets a filled tile must hand it to a mesh or call dtFree.
struct Tile {
    unsigned char* data = nullptr;
    int size = 0;
};

// Builds one tile from the triangles that overlap it; an empty tile (nothing walkable) has
// no data. False when Recast fails.
bool BuildTile(rcContext& ctx, const rcConfig& base, const float* verts, int nverts, const std::vector<int>& tris,
               const NavMeshBuildSettings& s, int tx, int ty, Tile& out) {
    rcConfig cfg = base;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // With 64 voxels of 0.25 a tile is 16 wide, and a border of 5 voxels adds 1.25: tile 1 covers
    // 14.75 to 33.25 from the origin. That is 74 voxels, the same as cfg.width.
    cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = base.bmin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = base.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;
    const int ntris = static_cast<int>(tris.size() / 3);

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    // Triangles steeper than the slope limit keep area 0. They are still rasterised, so they block
    // the way as walls do.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) return false;
    // This filter can make spans walkable and the next two take walkable spans away. Run later, it
    // could bring back what they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    // The compact heightfield replaces it, so its memory goes before the costly steps.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so that paths can
    // treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // The region step below grows its regions from these distances.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    // Nothing walkable here is a success without data, which the caller skips.
    if (cset->nconts == 0) return true;
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    Detail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return true;
    // Detour indexes a tile's vertices with 16 bits.
    if (pmesh->nverts >= 0xffff) return false;
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast's walkable mark is replaced by area 0, whose mask bit is 1 << 0 = 1, the mask
        // that NavMesh::SamplePosition reports.
        const bool walkable = pmesh->areas[i] == RC_WALKABLE_AREA;
        pmesh->areas[i] = 0;
        pmesh->flags[i] = walkable ? kWalkFlag : 0;
    }

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    // Taken from the polygon mesh and not from cfg, because Recast has already removed the border
    // from these bounds.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    return dtCreateNavMeshData(&p, &out.data, &out.size);
}

// The fewest bits that can number v things: 1 needs 0, 5 needs 3.
int NextPow2Bits(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

NavMeshPtr BakeNavMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                       const NavMeshBuildSettings& s, std::string& error) {
    // Tested separately because a NaN makes every comparison below false and would slip through.
    const bool finite = std::isfinite(s.agentRadius) && std::isfinite(s.agentHeight) && std::isfinite(s.agentClimb) &&
                        std::isfinite(s.agentSlope) && std::isfinite(s.voxelSize);
    if (!finite || s.agentRadius < 0 || s.agentHeight <= 0 || s.agentClimb < 0 || s.voxelSize < 0 || s.tileSize < 16) {
        error = "the agent settings are out of range (radius and climb 0 or more, height and voxel size above 0, tiles of 16 voxels or more)";
        return nullptr;
    }
    if (indices.empty()) {
        error = "there are no triangles to bake from";
        return nullptr;
    }
    const float* verts = &vertices[0].x;
    const int nverts = static_cast<int>(vertices.size());

    rcConfig cfg{};
    // Without a voxel size, half the radius is used: 0.5 gives 0.25. The floor keeps a radius of 0
    // from giving voxels of no size.
    cfg.cs = s.voxelSize > 0 ? s.voxelSize : std::max(s.agentRadius / 2.0f, 0.01f);
    cfg.ch = cfg.cs * 0.5f;
    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 90.0f);
    // Height and radius round up and climb rounds down, so rounding never flatters the agent. With
    // ch 0.125, a height of 2 is 16 voxels and a climb of 0.4 is 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Turns a world area into a count of cells: 2 square units at 0.25 are 32.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // Erosion at a tile's edge must see the geometry beyond it, or neighbouring tiles would not
    // meet. The border therefore covers the radius and a few voxels more.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);

    int gridW = 0, gridH = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gridW, &gridH);
    // Rounds up, so a partly filled last tile counts: 130 voxels in tiles of 64 make 3.
    const int tilesX = (gridW + cfg.tileSize - 1) / cfg.tileSize;
    const int tilesY = (gridH + cfg.tileSize - 1) / cfg.tileSize;
    const int tileBits = NextPow2Bits(tilesX * tilesY);
    if (tileBits > 14) {
        error = "the geometry is too large for its voxel size (" + std::to_string(tilesX * tilesY) + " tiles)";
        return nullptr;
    }

    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.tileHeight = params.tileWidth;
    // Tile and polygon numbers share 22 bits of a 32-bit Detour reference, leaving 10 for its
    // salt. Five tiles take 3 bits, so there is room for 8 tiles of up to 2^19 polygons; at the
    // limit of 14 bits a tile can have 256.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        error = "Detour could not set up the navigation mesh";
        return nullptr;
    }

    // Each tile rasterises only the triangles whose box overlaps it (with its border).
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tilesX * tilesY));
    const float tileWorld = params.tileWidth;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Indices left over after the last full triangle are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        glm::vec3 lo = vertices[static_cast<std::size_t>(indices[t])], hi = lo;
        for (int k = 1; k < 3; ++k) {
            lo = glm::min(lo, vertices[static_cast<std::size_t>(indices[t + static_cast<std::size_t>(k)])]);
            hi = glm::max(hi, vertices[static_cast<std::size_t>(indices[t + static_cast<std::size_t>(k)])]);
        }
        const auto cell = [&](float v, float origin, int count) {
            // The border reaches past the outer tiles, so the result is held inside the grid.
            return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, count - 1);
        };
        for (int ty = cell(lo.z - border, cfg.bmin[2], tilesY); ty <= cell(hi.z + border, cfg.bmin[2], tilesY); ++ty)
            for (int tx = cell(lo.x - border, cfg.bmin[0], tilesX); tx <= cell(hi.x + border, cfg.bmin[0], tilesX); ++tx) {
                // A triangle near a tile edge goes into several buckets, since each tile needs it
                // for its border.
                auto& b = buckets[static_cast<std::size_t>(ty * tilesX + tx)];
                b.insert(b.end(), {indices[t], indices[t + 1], indices[t + 2]});
            }
    }

    // Passing false turns off Recast's logging and timing.
    rcContext ctx(false);
    int tilesMade = 0;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            const auto& tris = buckets[static_cast<std::size_t>(ty * tilesX + tx)];
            if (tris.empty()) continue;
            Tile tile;
            if (!BuildTile(ctx, cfg, verts, nverts, tris, s, tx, ty, tile)) {
                error = "Recast could not bake tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
                // Tiles added so far are released together with the mesh.
                return nullptr;
            }
            if (!tile.data) continue;
            // With this flag the mesh frees the data later, but only once it has accepted the
            // tile; a refused one is still ours to free.
            if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                error = "Detour refused tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
                return nullptr;
            }
            ++tilesMade;
        }
    // Every tile can succeed and still be empty, for instance when all slopes are too steep.
    if (tilesMade == 0) {
        error = "nothing in the geometry is walkable for this agent";
        return nullptr;
    }
    return mesh;
}

}  // namespace engine
