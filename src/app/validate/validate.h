// The content check behind `sinkhole --validate`: every data file is loaded
// (the loader refuses what is malformed or names what does not exist), every
// template is instantiated in a scratch world, and the rules that hold between
// files are checked: the thirteen ground areas and what their hole, pad, stacks
// and Destroyer volume need, the level templates' character, the blade models
// for every blade-power step, where a blade ring's Bullet sits, unique upgrade-track names, the "Text" pool,
// obstacles and pickups, the currency items' order, the level's follower
// cameras, and the tags and layers the game names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sinkhole {

// One broken rule: the file it is in, the JSON pointer of the node it is about
// (of the instance node when the object comes from another template) and the
// object's path, if any.
struct ContentProblem {
    std::string file;
    std::string pointer;
    std::string object;
    std::string message;
};

// "data/Levels/3.json: /template/children/7 (object 'Area3/Pad'): the pad has no trigger collider"
std::string Describe(const ContentProblem& problem);

// Checks the data of `engine` (whose project file is loaded): loads every data
// file and checks the rules between them. Load failures are logged by the
// loader and counted in the engine's Assets::ErrorCount; the rest come back.
std::vector<ContentProblem> CheckContent(engine::Engine& engine);

}  // namespace sinkhole
