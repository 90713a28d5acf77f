/*
 * Sets the engine clock's target frame rate to 60 on start.
 */
#include "game/services/Framerate.h"

#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace spy;

SPY_DEFINE_TYPE(Framerate) {}

void Framerate::OnStart() { Time().SetTargetFrameRate(60); }
