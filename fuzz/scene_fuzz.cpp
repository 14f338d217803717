// The scene and prefab loader on any files. The input is a scene file and,
// after each line "---", a prefab file: P1, P2, ... . Loading builds the
// objects or refuses naming a file; no script runs, since the objects are
// never activated, so only the loader is under test.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_folder.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_loader.hpp"
#include "platform/render/material.hpp"

namespace {
constexpr int kPrefabs = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tillmark;
    static const FuzzFolder folder("tillmark_scene_fuzz");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int part = 0; part <= kPrefabs; ++part) {
        const std::size_t end = part < kPrefabs ? rest.find("\n---\n") : std::string_view::npos;
        // Prefabs the input does not give are empty files, which the loader refuses.
        folder.write(part == 0 ? "scenes/Fuzz.json" : "prefabs/P" + std::to_string(part) + ".json",
                     rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 5);
    }
    Engine engine;
    Materials::setDirectory(TILLMARK_ASSETS_DIR "/materials");  // the run's library, as the host sets it
    SceneFiles files(folder.path().string());
    engine.beginBatch();
    std::string error;
    if (!files.build(engine, "Fuzz", error) && error.find(".json") == std::string::npos) std::abort();
    return 0;
}
