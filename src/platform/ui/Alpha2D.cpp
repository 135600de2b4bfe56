/*
 * Hands Alpha2D to the registration macro; the rest is in the header.
 */
#include "platform/ui/Alpha2D.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Alpha2D);

}  // namespace engine::ui
