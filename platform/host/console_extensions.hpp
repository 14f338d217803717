#pragma once
// Console extensions: modules of the host and app add their own commands and
// subjects to every console made.
#include <functional>
#include <vector>

namespace tillmark {

class Console;

bool registerConsoleExtension(std::function<void(Console&)> extension);
const std::vector<std::function<void(Console&)>>& consoleExtensions();

}  // namespace tillmark
