/*
 * Puts the broadcast event assets and their listener components into the engine's reflection
 * registry, under full names that data can refer to them by.
 */
#include "core/events/listeners.h"

namespace VantorGame::EventBroadcastSystem {

namespace {
using namespace Events;
using namespace Listeners;
namespace reflect = engine::reflect;

// The lambda runs once, during static initialization; the constant exists only to give it
// something to initialize.
const bool g_registered = [] {
    reflect::Register<GameEvent>("VantorGame::EventBroadcastSystem::Events::GameEvent").Base<engine::Asset>();
    reflect::Register<IntEvent>("VantorGame::EventBroadcastSystem::Events::IntEvent").Base<engine::Asset>();
    reflect::Register<FloatEvent>("VantorGame::EventBroadcastSystem::Events::FloatEvent")
        .Base<engine::Asset>();
    // Both fields are inherited from the BaseEventListener template, which is not registered
    // itself, so each concrete listener has to list them again or data could not set them.
    reflect::Register<GameEventListener>("VantorGame::EventBroadcastSystem::Listeners::GameEventListener")
        .Base<engine::Component>()
        .Field("gameEvent", &GameEventListener::gameEvent)
        .Field("eventResponse", &GameEventListener::eventResponse);
    reflect::Register<IntEventListener>("VantorGame::EventBroadcastSystem::Listeners::IntEventListener")
        .Base<engine::Component>()
        .Field("gameEvent", &IntEventListener::gameEvent)
        .Field("eventResponse", &IntEventListener::eventResponse);
    reflect::Register<FloatEventListener>("VantorGame::EventBroadcastSystem::Listeners::FloatEventListener")
        .Base<engine::Component>()
        .Field("gameEvent", &FloatEventListener::gameEvent)
        .Field("eventResponse", &FloatEventListener::eventResponse);
    return true;
}();
}  // namespace

}  // namespace VantorGame::EventBroadcastSystem
