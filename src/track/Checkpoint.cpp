/*
 * Binds a checkpoint's kind and time value as scene fields; it adds no behaviour of its own.
 */
#include "track/Checkpoint.h"

#include "platform/core/ComponentRegistry.h"

namespace moltarra {

MOLTARRA_COMPONENT(Checkpoint);

void Checkpoint::Describe(engine::Fields& f) {
  f.Add("checkpointType", &Checkpoint::checkpointType).Add("timeToAdd", &Checkpoint::timeToAdd);
}

}  // namespace moltarra
