// The material loader on any file: it gives a material or refuses with a
// reason that names the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_folder.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/material.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tillmark;
    static const FuzzFolder folder("tillmark_material_fuzz");
    folder.write("Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    Engine engine;  // the materials library belongs to a run: each input gets a fresh one
    Materials::setDirectory(folder.path().string());
    std::string error;
    if (!Materials::shared("Fuzz", error) && error.find("Fuzz.json") == std::string::npos) std::abort();
    return 0;
}
