/*
 * Registers TestBlock with the engine's reflection under its own name, with its relatedGround
 * field.
 */
#include "mining_fixture.h"

namespace {
const bool g_registered = engine::reflect::Register<mining_testing::TestBlock>("Tests::TestBlock")
                              .Base<engine::Component>()
                              .Field("relatedGround", &mining_testing::TestBlock::relatedGround);
}
