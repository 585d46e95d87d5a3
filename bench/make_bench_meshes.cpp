// Writes the meshes of the whole-run benchmarks as OBJ files, for timing
// tessarin-host on them by hand:
//
//     build/make_bench_meshes DIR
//
// DIR/seam.obj          1,050,602 edges, vertices 0.01 apart, 49,490 duplicate
//                       pairs under thresholds from 0.001 down to the jitter
// DIR/seam_coarse.obj   the same mesh with vertices 0.1 apart, for threshold 0.05
// DIR/crowded.obj       100,000 two-corner faces between two lattices, for
//                       threshold 1
// DIR/weld_chain.obj    32,000 two-corner faces that --fix under threshold 0.1
//                       welds in 16,000 rounds, one pair each
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_meshes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const struct {
        const char* name;
        standin::MeshData (*make)();
    } meshes[] = {
        {"seam.obj", [] { return WholeRunSeamMesh(0.01); }},
        {"seam_coarse.obj", [] { return WholeRunSeamMesh(0.1); }},
        {"crowded.obj", [] { return CrowdedMesh(100000); }},
        {"weld_chain.obj", [] { return WeldChainMesh(16000); }},
    };
    for (const auto& mesh : meshes) {
        std::string path = (folder / mesh.name).string();
        if (!WriteObj(mesh.make(), path.c_str())) {
            std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
