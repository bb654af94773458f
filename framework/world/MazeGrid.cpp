/*
 * Sets up the maze's cells, with negative sides taken as zero, and counts those holding the 1 that
 * SetRoad writes.
 */
#include "framework/world/MazeGrid.h"

#include <algorithm>

namespace Vesk::Basic {

MazeGrid::MazeGrid(glm::ivec2 size) : m_size(std::max(size.x, 0), std::max(size.y, 0)) {
    m_cells.assign(static_cast<std::size_t>(m_size.x) * static_cast<std::size_t>(m_size.y), 0);
}

std::size_t MazeGrid::CountRoads() const {
    return static_cast<std::size_t>(std::count(m_cells.begin(), m_cells.end(), std::uint8_t{1}));
}

}  // namespace Vesk::Basic
