// A manager with nothing of its own beyond being one.
#pragma once

#include "core/utilities/singleton.h"

namespace VantorGame::Managers {

class LanguageManager : public VantorGame::Utilities::Singleton<LanguageManager> {};

}  // namespace VantorGame::Managers
