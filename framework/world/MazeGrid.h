#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace Vesk::Basic {

// The cells of one maze while it is built: `size.y` rows (z) of `size.x` columns (x), each
// road or wall, all wall at first. Cell (x, z) stands for the unit square at (x, 0, z).
class MazeGrid {
public:
    // A grid with a negative side is empty.
    explicit MazeGrid(glm::ivec2 size);

    glm::ivec2 size() const { return m_size; }
    bool Contains(int x, int z) const { return x >= 0 && z >= 0 && x < m_size.x && z < m_size.y; }
    bool IsBorder(int x, int z) const { return x == 0 || z == 0 || x == m_size.x - 1 || z == m_size.y - 1; }
    // Unchecked: the caller keeps (x, z) inside the grid.
    bool IsRoad(int x, int z) const { return m_cells[Index(x, z)] != 0; }
    void SetRoad(int x, int z) { m_cells[Index(x, z)] = 1; }
    // How many cells are road.
    std::size_t CountRoads() const;

private:
    std::size_t Index(int x, int z) const {
        return static_cast<std::size_t>(z) * static_cast<std::size_t>(m_size.x) + static_cast<std::size_t>(x);
    }

    glm::ivec2 m_size;
    std::vector<std::uint8_t> m_cells;  // one byte a cell: faster to test than packed bits
};

}  // namespace Vesk::Basic
