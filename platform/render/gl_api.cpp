/*
 * Gives the GL pointers their one definition, null at start, and fills them in list order,
 * stopping at the first lookup that returns null.
 */
#include "platform/render/gl_api.hpp"

namespace tillmark::gl {

#define TILLMARK_GL_DEFINE(type, name) type name = nullptr;
TILLMARK_GL_FUNCTIONS(TILLMARK_GL_DEFINE)
#undef TILLMARK_GL_DEFINE

bool load(void* (*getProc)(const char*), const char** missing) {
// Pointers set before a failure keep their values; `missing` may be null.
#define TILLMARK_GL_LOAD(type, name)                                 \
    name = reinterpret_cast<type>(getProc("gl" #name));              \
    if (!name) {                                                     \
        if (missing) *missing = "gl" #name;                          \
        return false;                                                \
    }
    TILLMARK_GL_FUNCTIONS(TILLMARK_GL_LOAD)
#undef TILLMARK_GL_LOAD
    return true;
}

}  // namespace tillmark::gl
