/*
 * Holds the helpers that need no template: the trigger without a payload, and the log calls that
 * receive finished text from the header's templates.
 */
#include "core/utilities/scene_object_extensions.h"

namespace VantorGame::Utilities::Extensions {

void SceneObjectExtensions::Trigger(const engine::SceneObject& self, const Response<Void>* evt) {
    if (!evt) {
        WarnNull(kNullResponseWarning);
        return;
    }
    evt->Invoke(Void{});
}

void SceneObjectExtensions::WarnNull(const std::string& text) {
    // The text is an argument, not the format string itself.
    engine::log::Warning("utilities", "{}", text);
}

void SceneObjectExtensions::LogMissing(const std::string& text) {
    engine::log::Error("utilities", "{}", text);
}

}  // namespace VantorGame::Utilities::Extensions
