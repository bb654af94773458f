/*
 * Keeps a maze as a flat array of road flags, row by row, and answers questions about paths on it.
 * MarkRoad has to fill the flags first; Way then searches them breadth first, and GuardPost takes
 * such a way and looks for road cells beside it. A cell outside the grid counts as no road, so
 * both searches may step over the edge without a check of their own.
 */
#include "game/worldsample/WorldRoute.h"

#include <algorithm>
#include <deque>

namespace {
const glm::ivec2 kSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
}

WorldRoute::WorldRoute(int width, int depth)
    : m_width(std::max(width, 0)), m_depth(std::max(depth, 0)),
      m_road(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_depth), false) {}

void WorldRoute::MarkRoad(glm::ivec2 cell) {
    if (Inside(cell)) m_road[static_cast<std::size_t>(Index(cell))] = true;
}

bool WorldRoute::IsRoad(glm::ivec2 cell) const { return Inside(cell) && m_road[static_cast<std::size_t>(Index(cell))]; }

std::vector<glm::ivec2> WorldRoute::Way(glm::ivec2 from, glm::ivec2 to) const {
    if (!IsRoad(from) || !IsRoad(to)) return {};
    std::vector<int> cameFrom(m_road.size(), -1);
    std::deque<glm::ivec2> open{from};
    // The start is its own predecessor: -1 can then mean "not reached", and the search does not
    // enter the start again.
    cameFrom[static_cast<std::size_t>(Index(from))] = Index(from);
    while (!open.empty()) {
        const glm::ivec2 c = open.front();
        open.pop_front();
        if (c == to) break;
        for (const glm::ivec2& step : kSteps) {
            const glm::ivec2 n = c + step;
            if (!IsRoad(n) || cameFrom[static_cast<std::size_t>(Index(n))] >= 0) continue;
            cameFrom[static_cast<std::size_t>(Index(n))] = Index(c);
            open.push_back(n);
        }
    }
    if (cameFrom[static_cast<std::size_t>(Index(to))] < 0) return {};
    std::vector<glm::ivec2> way{to};
    // Follows the predecessors back to the start, turning each index into a cell: with width 21,
    // index 45 is x 3, z 2. When both ends are the same cell the loop does not run and the way is
    // that one cell.
    for (int i = Index(to); i != Index(from);) {
        i = cameFrom[static_cast<std::size_t>(i)];
        way.push_back({i % m_width, i / m_width});
    }
    std::reverse(way.begin(), way.end());
    return way;
}

std::optional<WorldRoute::Post> WorldRoute::GuardPost(const std::vector<glm::ivec2>& way, int reach, int nearWithin) const {
    std::vector<bool> onWay(m_road.size(), false);
    for (const glm::ivec2& c : way)
        if (Inside(c)) onWay[static_cast<std::size_t>(Index(c))] = true;
    const auto offWay = [&](glm::ivec2 c) { return IsRoad(c) && !onWay[static_cast<std::size_t>(Index(c))]; };

    std::optional<glm::ivec2> nearestSide;
    // From the cell before the exit back towards the entrance: the guard should stand near the
    // exit, on a side road it can walk if there is one within `nearWithin` cells, else on the nearest
    // side cell.
    for (std::size_t i = way.size() >= 2 ? way.size() - 1 : 0; i-- > 0;) {
        // For a way of 30 cells and nearWithin 10, cells 28 down to 20 are searched in any case;
        // at cell 19 (30 - 19 = 11) the search ends if a side cell is known, and otherwise goes
        // on.
        if (nearestSide && way.size() - i > static_cast<std::size_t>(nearWithin)) break;
        for (const glm::ivec2& step : kSteps) {
            const glm::ivec2 first = way[i] + step;
            if (!offWay(first)) continue;
            if (!nearestSide) nearestSide = first;
            glm::ivec2 last = first;
            // `first` counts towards `reach`, so a reach of 4 adds at most three steps. A side
            // road that bends after its first cell leaves `last` at `first` and is passed over
            // here.
            for (int k = 1; k < reach && offWay(last + step); ++k) last += step;
            if (last != first) return Post{first, last};
        }
    }
    if (nearestSide) return Post{*nearestSide, *nearestSide};
    return std::nullopt;
}
