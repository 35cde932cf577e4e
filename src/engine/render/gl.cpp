#include "engine/render/gl.h"

namespace engine {

bool GlFunctions::Load(GlProcLoader getProc, std::string& missing) {
#define SINKHOLE_GL_LOAD(type, name)                    \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) {                                        \
        missing = "gl" #name;                           \
        return false;                                   \
    }
    SINKHOLE_GL_FUNCTIONS(SINKHOLE_GL_LOAD)
#undef SINKHOLE_GL_LOAD
#define SINKHOLE_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc("gl" #name));
    SINKHOLE_GL_OPTIONAL_FUNCTIONS(SINKHOLE_GL_LOAD_OPTIONAL)
#undef SINKHOLE_GL_LOAD_OPTIONAL
    return true;
}

}  // namespace engine
