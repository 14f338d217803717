#include "frontend/main_menu.hpp"

namespace tillmark {

TILLMARK_REGISTER(GuiManagers);

}  // namespace tillmark
