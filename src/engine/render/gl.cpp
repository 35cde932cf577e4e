#include "engine/render/gl.h"

namespace engine::detail {

bool GlFunctions::Load(GetProcAddress getProc, std::string& missing) {
#define SINKHOLE_GL_LOAD(type, name)                    \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) {                                        \
        missing = "gl" #name;                           \
        return false;                                   \
    }
    SINKHOLE_GL_FUNCTIONS(SINKHOLE_GL_LOAD)
#undef SINKHOLE_GL_LOAD
    return true;
}

}  // namespace engine::detail
