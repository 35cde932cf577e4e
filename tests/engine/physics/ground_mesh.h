// Ground meshes with a movable opening, for the physics tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/base/base.h"

namespace sinkhole::test {

struct GroundMesh {
    std::vector<engine::Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> rim;        // the vertices around the opening, ascending
    std::vector<engine::Vector3> offsets;  // rim vertex minus the opening's centre
};

// A flat square ring in x-z at y = 0: the outer edge is a square of half size
// `half` round the origin, the inner edge a polygon of `segments` corners and
// `radius` round `centre`, joined by a strip of triangles. The rim is the inner
// edge (vertices 0 .. segments - 1). As long as the opening stays more than its
// radius away from the outer edge, moving the rim moves a true hole.
inline GroundMesh Annulus(float half, engine::Vector3 centre, float radius, int segments) {
    GroundMesh g;
    const float step = 6.28318530718f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        const engine::Vector3 off(radius * std::cos(a), 0, radius * std::sin(a));
        g.vertices.push_back(centre + off);
        g.offsets.push_back(off);
        g.rim.push_back(static_cast<std::uint32_t>(i));
    }
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        const float c = std::cos(a), s = std::sin(a);
        const float k = half / std::max(std::fabs(c), std::fabs(s));
        g.vertices.emplace_back(c * k, 0, s * k);
    }
    const auto n = static_cast<std::uint32_t>(segments);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        g.triangles.insert(g.triangles.end(), {i, n + i, j, j, n + i, n + j});
    }
    return g;
}

// A grid of cells x cells squares over [-half, half]² with an opening: the
// `rimCount` vertices nearest the centre form the rim, and the triangles whose
// corners are all rim vertices are left out. Sized like the game's grounds.
inline GroundMesh Grid(float half, int cells, int rimCount) {
    GroundMesh g;
    const int side = cells + 1;
    const float step = 2 * half / static_cast<float>(cells);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            g.vertices.emplace_back(-half + step * static_cast<float>(x), 0,
                                    -half + step * static_cast<float>(z));
        }
    }
    std::vector<std::pair<float, std::uint32_t>> byDistance;
    for (std::uint32_t i = 0; i < g.vertices.size(); ++i) {
        const engine::Vector3 v = g.vertices[i];
        byDistance.emplace_back(v.x * v.x + v.z * v.z, i);
    }
    std::partial_sort(byDistance.begin(), byDistance.begin() + rimCount, byDistance.end());
    std::vector<bool> isRim(g.vertices.size(), false);
    for (int i = 0; i < rimCount; ++i) isRim[byDistance[static_cast<std::size_t>(i)].second] = true;
    for (std::uint32_t i = 0; i < g.vertices.size(); ++i) {
        if (isRim[i]) {
            g.rim.push_back(i);
            g.offsets.push_back(g.vertices[i]);
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            const auto a = static_cast<std::uint32_t>(z * side + x), b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(side), d = c + 1;
            for (auto [p, q, r] : {std::tuple{a, c, b}, std::tuple{b, c, d}}) {
                if (isRim[p] && isRim[q] && isRim[r]) continue;
                g.triangles.insert(g.triangles.end(), {p, q, r});
            }
        }
    }
    return g;
}

// Rim positions with the opening centred at `centre` (only x and z move, as the
// game's hole does).
inline std::vector<engine::Vector3> RimAt(const GroundMesh& g, engine::Vector3 centre) {
    std::vector<engine::Vector3> out;
    out.reserve(g.rim.size());
    for (std::size_t i = 0; i < g.rim.size(); ++i) {
        const engine::Vector3 v = g.vertices[g.rim[i]];
        out.emplace_back(centre.x + g.offsets[i].x, v.y, centre.z + g.offsets[i].z);
    }
    return out;
}

}  // namespace sinkhole::test
