// A ground mesh of the physics test helpers handed to an engine's assets as a
// render mesh, for the benchmarks whose areas name it by data path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/physics/ground_mesh.h"

namespace sinkhole::bench {

inline void AddGroundMesh(engine::Engine& engine, std::string path, const sinkhole::test::GroundMesh& g) {
    auto mesh = std::make_unique<engine::Mesh>();
    std::vector<engine::Vertex> vertices(g.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i].position = g.vertices[i];
    mesh->Set(std::move(vertices), std::vector<std::uint32_t>(g.triangles));
    engine.GetAssets().Add(std::move(path), std::move(mesh));
}

}  // namespace sinkhole::bench
