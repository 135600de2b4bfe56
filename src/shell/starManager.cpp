/*
 * Activates two objects in turn through delayed calls queued once in OnStart, the second 0.2 s
 * after the first (0.3 s and 0.5 s).
 */
#include "shell/starManager.h"

#include "platform/core/ComponentRegistry.h"

namespace moltarra {

MOLTARRA_COMPONENT(starManager);

void starManager::Describe(engine::Fields& f) {
  f.Add("starObj01", &starManager::starObj01)
      .Add("starObj02", &starManager::starObj02)
      .Op("StarObj01", &starManager::StarObj01)
      .Op("StarObj02", &starManager::StarObj02);
}

void starManager::OnStart() {
  // CallLater goes by name, so these strings must match the operations bound in Describe.
  CallLater("StarObj01", kFirstStarAt);
  CallLater("StarObj02", kSecondStarAt);
}

void starManager::StarObj01() {
  if (starObj01) starObj01->SetActive(true);
}

void starManager::StarObj02() {
  if (starObj02) starObj02->SetActive(true);
}

}  // namespace moltarra
