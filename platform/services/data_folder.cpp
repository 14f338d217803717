#include "platform/services/data_folder.hpp"

#include "platform/engine/modules.hpp"

namespace tillmark {

namespace {

// Nothing to run each frame: the factory only hands the folder to the run.
[[maybe_unused]] const bool registered =
    registerModule(0, [](Engine& engine, const RunOptions& options) -> std::unique_ptr<EngineModule> {
        engine.state<DataFolder>().path = options.dataDir;
        return nullptr;
    });

}  // namespace

}  // namespace tillmark
