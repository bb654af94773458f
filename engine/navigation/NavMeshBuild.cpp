/*
 * Turns a triangle soup into a tiled Detour mesh, in slices that can be spread over frames and
 * helper threads. The constructor checks the settings and lays out the tile grid, Step sorts
 * triangles into a bucket per tile and then bakes tiles, and Finish joins them into one mesh. On a
 * refused input m_setup stays null and m_error says why; the later calls then count the bake as
 * done. Once StartTiles has run, the buckets and the list of tiles stay fixed, and threads share
 * out the work through the atomic counter m_next.
 */
#include "engine/navigation/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Lets unique_ptr release Recast objects through Recast's own free functions, so each early return
// in BuildTile cleans up after itself.
template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Detour's query filter tests a polygon's flags against an include mask, so a polygon with no flag
// set is never walked on.
constexpr unsigned short kWalkFlag = 1;
// Threads beside the caller's that bake tiles; more gain little on a maze's few dozen tiles.
constexpr std::size_t kMaxBakeHelpers = 3;

// The block comes from Detour's allocator and has no owner of its own: NavMeshBake frees it with
// dtFree unless the mesh has taken it over.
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
    // The heightfield covers the tile plus a border on each side. With 64 voxels of 0.25 and a
    // border of 5, tile 1 spans 14.75 to 33.25 from the origin: 18.5 units, the 74 voxels of
    // cfg.width. Height is not tiled and keeps the bounds of the whole geometry.
    cfg.bmin[0] = base.bmin[0] + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = base.bmin[2] + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = base.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = base.bmin[2] + static_cast<float>(ty + 1) * tileWorld + border;
    const int ntris = static_cast<int>(tris.size() / 3);

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    // Zero is Recast's unwalkable area; the next call marks just the triangles that are flat
    // enough. Steep ones are still rasterised, as they block the way.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) return false;
    // The order matters: this filter makes low steps walkable again, and the next two then take
    // away ledges and places without headroom, including among those steps.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    // The compact form holds all that the later stages read, so the larger heightfield is freed
    // before they allocate.
    solid.reset();
    // Pulls the walkable area in by the agent's radius, so that its centre may stand anywhere on
    // the finished mesh without the body entering a wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // The region split below floods outwards by these distances, so they must be there first.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    // Success with no data: the caller skips such a tile instead of failing the bake.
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
        const bool walkable = pmesh->areas[i] == RC_WALKABLE_AREA;
        // Recast's area code is replaced by area 0 for all polygons, which is bit 1 of an area
        // mask; whether one can be walked is carried by its flag alone.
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
    // Detour takes these in world units, while the rcConfig fields of the same names are voxel
    // counts.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    // Recast has already taken the border off these bounds, so neighbouring tiles meet exactly at
    // their edges.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    return dtCreateNavMeshData(&p, &out.data, &out.size);
}

// The ranges of the settings, each said in the message that refuses it. Recast keeps an
// agent's height, climb and radius as voxel counts in 8 bits of its compact heightfield, so more
// than 255 voxels could never be walked; every count it is given must fit an int.
constexpr float kMinVoxel = 0.01f, kMaxVoxel = 100.0f;
constexpr float kMaxAgentVoxels = 255.0f;
constexpr float kMaxRegionVoxels = 1e7f;
constexpr int kMaxTileSize = 1024;
// The grid over the geometry, in voxels a side.
constexpr float kMaxGridVoxels = 1e6f;

// Why the settings cannot be baked with, naming the field; empty when they can. `cs` and `ch`
// are the voxel's width and height they come to.
std::string SettingsFault(const NavMeshBuildSettings& s, float cs, float ch) {
    // This suffix is for the limits measured in voxel heights; the radius and region limits use
    // the width cs and build their own.
    const std::string voxels = " (" + SettingText(kMaxAgentVoxels) + " voxels of " + SettingText(ch) + ")";
    std::string fault;
    // The voxel size is judged first because the later limits are multiples of it. With 0 it comes
    // from the radius, so the radius is limited to 200, which gives the largest voxel, 100.
    if (s.voxelSize != 0.0f) {
        fault = SettingOutOfRange("voxelSize", s.voxelSize, kMinVoxel, kMaxVoxel, " (or 0: half the agent radius)");
    } else {
        fault = SettingOutOfRange("agentRadius", s.agentRadius, 0.0f, 2.0f * kMaxVoxel, " (with voxelSize 0)");
    }
    if (fault.empty())
        fault = SettingOutOfRange("agentRadius", s.agentRadius, 0.0f, kMaxAgentVoxels * cs,
                                  " (" + SettingText(kMaxAgentVoxels) + " voxels of " + SettingText(cs) + ")");
    // SettingOutOfRange accepts its lower bound, so a height of 0 needs this check of its own. The
    // negated test also catches NaN.
    if (fault.empty() && !(s.agentHeight > 0.0f))
        fault = "agentHeight: " + SettingText(s.agentHeight) + " is not above 0";
    if (fault.empty()) fault = SettingOutOfRange("agentHeight", s.agentHeight, 0.0f, kMaxAgentVoxels * ch, voxels);
    if (fault.empty()) fault = SettingOutOfRange("agentClimb", s.agentClimb, 0.0f, kMaxAgentVoxels * ch, voxels);
    // The wide range is there to refuse NaN and infinities; a finite slope is clamped to 0 to 90
    // degrees by the constructor.
    if (fault.empty()) fault = SettingOutOfRange("agentSlope", s.agentSlope, -1e9f, 1e9f, " degrees");
    if (fault.empty())
        fault = SettingOutOfRange("minRegionArea", s.minRegionArea, 0.0f, kMaxRegionVoxels * cs * cs,
                                  " (" + SettingText(kMaxRegionVoxels) + " voxels of " + SettingText(cs) + " x " +
                                      SettingText(cs) + ")");
    if (fault.empty() && (s.tileSize < 16 || s.tileSize > kMaxTileSize))
        fault = "tileSize: " + std::to_string(s.tileSize) + " is not 16 to " + std::to_string(kMaxTileSize) + " voxels";
    return fault;
}

// The smallest number of bits whose power of two holds v: 5 gives 3, 8 gives 3, and 1 or less
// gives 0. The caller keeps v to 1 << 14, so the shift stays within an int.
int NextPow2Bits(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

// Stream formatting gives short text, "0.5" or "1e+07", where std::to_string would print six
// decimals.
std::string SettingText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Both ends are allowed. The test is for being inside, so NaN, which fails every comparison, comes
// out as a fault. A radius of 150 with limits 0 and 100 gives "radius: 150 is not 0 to 100"; a
// good value gives an empty string.
std::string SettingOutOfRange(const char* field, float value, float lo, float hi, const std::string& unit) {
    if (value >= lo && value <= hi) return {};
    return std::string(field) + ": " + SettingText(value) + " is not " + SettingText(lo) + " to " + SettingText(hi) + unit;
}

// The mesh also frees the tile blocks that Finish added with DT_TILE_FREE_DATA.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

// What a valid bake needs beyond its input. It exists only after the constructor has passed all
// checks, so a null m_setup means either refused input or a mesh already handed out.
struct NavMeshBake::Setup {
    rcConfig cfg{};
    int tilesX = 0, tilesY = 0;
    float tileWorld = 0.0f, border = 0.0f;
    NavMeshPtr mesh;
};

// One tile to bake and its result. Only the thread that claimed its index writes to it until the
// tile is counted in m_finished.
struct NavMeshBake::Baked {
    int tx = 0, ty = 0;
    Tile tile;
    bool ok = true;
};

NavMeshBake::NavMeshBake(std::vector<glm::vec3> vertices, std::vector<int> indices, const NavMeshBuildSettings& s,
                         std::size_t maxHelpers)
    : m_vertices(std::move(vertices)), m_indices(std::move(indices)), m_settings(s), m_maxHelpers(maxHelpers) {
    auto setup = std::make_unique<Setup>();
    rcConfig& cfg = setup->cfg;
    // A voxel size that is not a number falls through to the range check below, and fails it.
    cfg.cs = s.voxelSize != 0.0f ? s.voxelSize : std::max(s.agentRadius / 2.0f, kMinVoxel);
    cfg.ch = cfg.cs * 0.5f;
    m_error = SettingsFault(s, cfg.cs, cfg.ch);
    if (!m_error.empty()) return;
    if (m_indices.empty()) {
        m_error = "there are no triangles to bake from";
        return;
    }
    const float* verts = &m_vertices[0].x;
    const int nverts = static_cast<int>(m_vertices.size());

    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 90.0f);
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more able than the real one. Radius 0.5 with voxelSize 0 gives cs 0.25 and ch 0.125; height
    // 2 is then 16 voxels, climb 0.4 is 3 and the radius is 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // Erosion also eats inwards from the edge of the heightfield; a border wider than the radius
    // keeps that outside the tile proper.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    for (int axis : {0, 2}) {
        const float across = (cfg.bmax[axis] - cfg.bmin[axis]) / cfg.cs;
        // Tested before the grid size is turned into an int, which a huge extent would overflow.
        // Written as a negation so that a NaN extent is refused too.
        if (!(across <= kMaxGridVoxels)) {
            m_error = "the geometry is " + SettingText(cfg.bmax[axis] - cfg.bmin[axis]) + " units across, more than " +
                      SettingText(kMaxGridVoxels) + " voxels of " + SettingText(cfg.cs);
            return;
        }
    }

    int gridW = 0, gridH = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gridW, &gridH);
    // Rounds up, so a part tile at the far edge is still baked: 130 voxels with tiles of 64 give
    // 3.
    setup->tilesX = (gridW + cfg.tileSize - 1) / cfg.tileSize;
    setup->tilesY = (gridH + cfg.tileSize - 1) / cfg.tileSize;
    // Multiplied as long long because each side may reach 62500 tiles (1e6 voxels in tiles of 16),
    // and that squared does not fit an int.
    const long long tileCount = static_cast<long long>(setup->tilesX) * setup->tilesY;
    if (tileCount > (1 << 14)) {
        m_error = "the geometry is too large for its voxel size (" + std::to_string(tileCount) + " tiles)";
        return;
    }
    const int tileBits = NextPow2Bits(static_cast<int>(tileCount));

    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.tileHeight = params.tileWidth;
    params.maxTiles = 1 << tileBits;
    // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, and the other 10 are
    // its salt. With 300 tiles, 9 bits go to tiles (512) and 13 to polygons (8192 a tile); at the
    // limit of 14 bits, 256 polygons a tile remain.
    params.maxPolys = 1 << (22 - tileBits);
    setup->mesh.reset(dtAllocNavMesh());
    if (!setup->mesh || dtStatusFailed(setup->mesh->init(&params))) {
        m_error = "Detour could not set up the navigation mesh";
        return;
    }
    setup->tileWorld = params.tileWidth;
    setup->border = static_cast<float>(cfg.borderSize) * cfg.cs;
    m_buckets.resize(static_cast<std::size_t>(setup->tilesX * setup->tilesY));
    // Handed over last, so each early return above leaves m_setup null.
    m_setup = std::move(setup);
}

NavMeshBake::~NavMeshBake() {
    // The helpers use this object's members, so they must have ended before anything is freed.
    // Each one finishes the tile it is on and then sees the flag.
    m_stop = true;
    for (std::thread& t : m_helpers) t.join();
    // Tiles that joined the mesh have a null pointer here, which dtFree ignores.
    for (Baked& b : m_baked) dtFree(b.tile.data);
}

// Each tile rasterises only the triangles whose box overlaps it (with its border).
void NavMeshBake::Sort(std::size_t until) {
    const Setup& st = *m_setup;
    const rcConfig& cfg = st.cfg;
    // The tile column or row a coordinate falls in, clamped so that the border added below cannot
    // step off the grid.
    const auto cell = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / st.tileWorld)), 0, count - 1);
    };
    // The loop variable is m_sorted itself, so the next call goes on where this one stopped.
    // `until` is a position in m_indices, and one or two leftover indices at the end are ignored.
    for (std::size_t& t = m_sorted; t + 2 < m_indices.size() && t < until; t += 3) {
        glm::vec3 lo = m_vertices[static_cast<std::size_t>(m_indices[t])], hi = lo;
        for (int k = 1; k < 3; ++k) {
            lo = glm::min(lo, m_vertices[static_cast<std::size_t>(m_indices[t + static_cast<std::size_t>(k)])]);
            hi = glm::max(hi, m_vertices[static_cast<std::size_t>(m_indices[t + static_cast<std::size_t>(k)])]);
        }
        // Widening the box by the border gives a triangle to neighbours that need it: with tiles
        // of 16 and a border of 1.25, one from x 15 to 15.5 lies in tile 0 but reaches 16.75, so
        // it goes to tiles 0 and 1.
        for (int ty = cell(lo.z - st.border, cfg.bmin[2], st.tilesY); ty <= cell(hi.z + st.border, cfg.bmin[2], st.tilesY); ++ty)
            for (int tx = cell(lo.x - st.border, cfg.bmin[0], st.tilesX); tx <= cell(hi.x + st.border, cfg.bmin[0], st.tilesX);
                 ++tx) {
                auto& b = m_buckets[static_cast<std::size_t>(ty * st.tilesX + tx)];
                b.insert(b.end(), {m_indices[t], m_indices[t + 1], m_indices[t + 2]});
            }
    }
}

// Tiles are baked apart, each from its own triangles, so they are baked on several threads
// at once; they join the mesh afterwards in tile order, as a bake on one thread adds them.
void NavMeshBake::StartTiles() {
    m_tilesStarted = true;
    const Setup& st = *m_setup;
    // Filled completely before the first thread starts, since the helpers hold references into
    // m_baked. Tiles without triangles are left out.
    for (int ty = 0; ty < st.tilesY; ++ty)
        for (int tx = 0; tx < st.tilesX; ++tx)
            if (!m_buckets[static_cast<std::size_t>(ty * st.tilesX + tx)].empty()) m_baked.push_back({tx, ty, {}, true});
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left to the caller, and a helper is only worth starting for every two tiles: 5
    // tiles get at most 2. hardware_concurrency may return 0 when it does not know, which gives
    // none.
    const std::size_t helpers =
        std::min<std::size_t>({cores > 1 ? cores - 1 : 0, m_maxHelpers, kMaxBakeHelpers, m_baked.size() / 2});
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            m_helpers.emplace_back([this] { BakeTiles(&m_stop, Clock::time_point::max()); });
        } catch (const std::system_error&) {
            break;  // no threads here (a page without them): the steps bake the rest
        }
    }
}

void NavMeshBake::BakeTiles(const std::atomic<bool>* stop, Clock::time_point until) {
    // One context for each thread, with logging and timers switched off.
    rcContext ctx(false);
    const Setup& st = *m_setup;
    const float* verts = &m_vertices[0].x;
    const int nverts = static_cast<int>(m_vertices.size());
    for (;;) {
        if (stop && *stop) return;
        // Each index is handed out once, so two threads never bake the same tile.
        const std::size_t i = m_next.fetch_add(1);
        if (i >= m_baked.size()) return;
        Baked& b = m_baked[i];
        b.ok = BuildTile(ctx, st.cfg, verts, nverts, m_buckets[static_cast<std::size_t>(b.ty * st.tilesX + b.tx)],
                         m_settings, b.tx, b.ty, b.tile);
        // The release pairs with the acquire in Step: a thread that reads the full count there
        // also sees the tile data and ok flags written before it.
        m_finished.fetch_add(1, std::memory_order_release);
        // The clock is read after a tile, not before, so a call that gets a tile always completes
        // it, however short its time.
        if (Clock::now() >= until) return;
    }
}

// Does a slice of work and returns true once the bake is ready for Finish. It may overrun `until`
// by a batch of triangles or by a tile, but it moves forward on each call even when the time has
// already passed.
bool NavMeshBake::Step(Clock::time_point until) {
    if (!m_setup) return true;
    if (!m_tilesStarted) {
        // The clock is read once a batch of triangles.
        constexpr std::size_t kBatch = 3 * 4096;
        while (m_sorted + 2 < m_indices.size()) {
            Sort(m_sorted + kBatch);
            if (m_sorted + 2 < m_indices.size() && Clock::now() >= until) return false;
        }
        StartTiles();
        // With no tiles to bake the work is already done, even though the time is up.
        if (Clock::now() >= until) return m_baked.empty();
    }
    BakeTiles(nullptr, until);
    // Can be false with no tile left to claim, while helpers are still on their last ones.
    return m_finished.load(std::memory_order_acquire) == m_baked.size();
}

double NavMeshBake::progress() const {
    if (!m_setup) return 1.0;
    // Sorting is a tenth of the work at most; the tiles are the rest.
    const double sorted = m_indices.empty() ? 1.0 : static_cast<double>(m_sorted) / static_cast<double>(m_indices.size());
    if (!m_tilesStarted) return 0.1 * sorted;
    const double tiles = m_baked.empty() ? 1.0 : static_cast<double>(m_finished.load()) / static_cast<double>(m_baked.size());
    return 0.1 + 0.9 * tiles;
}

// Blocks until the bake is complete, then adds the tiles on the calling thread. On failure it
// returns null with the reason in `error`. On success the setup is given up, so a second call
// returns null with an empty error.
NavMeshPtr NavMeshBake::Finish(std::string& error) {
    while (!Step(Clock::time_point::max())) std::this_thread::yield();
    for (std::thread& t : m_helpers) t.join();
    m_helpers.clear();
    error = m_error;
    if (!m_setup) return nullptr;
    dtNavMesh& mesh = *m_setup->mesh;
    int tilesMade = 0;
    for (Baked& b : m_baked) {
        if (!b.ok) {
            error = "Recast could not bake tile (" + std::to_string(b.tx) + ", " + std::to_string(b.ty) + ")";
            break;
        }
        // Baked without fault but nothing walkable in it; the mesh simply has no tile there.
        if (!b.tile.data) continue;
        if (dtStatusFailed(mesh.addTile(b.tile.data, b.tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "Detour refused tile (" + std::to_string(b.tx) + ", " + std::to_string(b.ty) + ")";
            break;
        }
        // Cleared only after addTile has succeeded; a refused tile keeps its pointer and is freed
        // by the destructor.
        b.tile.data = nullptr;  // the mesh owns it now
        ++tilesMade;
    }
    if (!error.empty()) return nullptr;
    if (tilesMade == 0) {
        error = "nothing in the geometry is walkable for this agent";
        return nullptr;
    }
    NavMeshPtr made = std::move(m_setup->mesh);
    m_setup.reset();
    return made;
}

// The one-call form: it copies the geometry into a bake of its own and blocks until that is
// finished.
NavMeshPtr BakeNavMesh(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                       const NavMeshBuildSettings& s, std::string& error) {
    NavMeshBake bake(vertices, indices, s);
    return bake.Finish(error);
}

}  // namespace engine
