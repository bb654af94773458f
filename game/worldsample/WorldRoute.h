#pragma once
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

// The roads of a built maze as a grid, and what the world game reads from it: the way from
// the entrance to the exit, and where the hunter keeps watch beside that way.
class WorldRoute {
public:
    // Cells are (x, z); a grid of width x depth, all wall until marked.
    WorldRoute(int width, int depth);

    void MarkRoad(glm::ivec2 cell);  // cells outside the grid are ignored
    bool IsRoad(glm::ivec2 cell) const;
    int width() const { return m_width; }
    int depth() const { return m_depth; }

    // The shortest way over roads from `from` to `to`, both ends included (steps between
    // neighbours along x or z); empty when the two are not joined.
    std::vector<glm::ivec2> Way(glm::ivec2 from, glm::ivec2 to) const;

    // Two cells of a side road off `way` for a guard to walk between: the side road nearest the
    // way's end (its last cell excluded) that runs straight for at least two cells, the first
    // cell next to the way, the second up to `reach` cells on. When the nearest such road
    // leaves the way more than `nearWithin` cells from its end, while a side cell lies within them,
    // that nearest side cell, twice. None when every road lies on the way.
    struct Post {
        glm::ivec2 near, far;
    };
    std::optional<Post> GuardPost(const std::vector<glm::ivec2>& way, int reach = 4, int nearWithin = 10) const;

private:
    int Index(glm::ivec2 c) const { return c.y * m_width + c.x; }
    bool Inside(glm::ivec2 c) const { return c.x >= 0 && c.y >= 0 && c.x < m_width && c.y < m_depth; }

    int m_width, m_depth;
    std::vector<bool> m_road;
};
