/*
 * Registers the panel component, whose behaviour comes from its image base.
 */
#include "platform/ui/Panel.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Panel);

}  // namespace engine::ui
