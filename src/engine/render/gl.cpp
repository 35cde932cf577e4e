/*
 * Looks up the GL entry points by name: a missing required one ends the load with an error that
 * names it, a missing optional one stays null.
 */
#include "engine/render/gl.h"

namespace engine {

Result<void> GlFunctions::Load(GlProcLoader getProc) {
#define SINKHOLE_GL_LOAD(type, name)                    \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) return Fail("the GL context has no gl" #name);
    SINKHOLE_GL_FUNCTIONS(SINKHOLE_GL_LOAD)
#undef SINKHOLE_GL_LOAD
#define SINKHOLE_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
    SINKHOLE_GL_OPTIONAL_FUNCTIONS(SINKHOLE_GL_LOAD_OPTIONAL)
#undef SINKHOLE_GL_LOAD_OPTIONAL
    return {};
}

}  // namespace engine
