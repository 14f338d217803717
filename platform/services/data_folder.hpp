#pragma once
// The run's data folder (where the store and the player's files live), as
// scripts reach it; empty when the run writes nothing to disk.
#include <string>

#include "platform/engine/engine.hpp"

namespace tillmark {

struct DataFolder {
    std::string path;
    static const std::string& of(Engine& engine) { return engine.state<DataFolder>().path; }
};

}  // namespace tillmark
