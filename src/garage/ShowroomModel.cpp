/*
 * Builds a display vehicle by loading its template and instantiating the listed parts under this
 * object's own node. The search covers only the direct children of the template's root, so a part
 * nested deeper is reported as missing. Without the template nothing is placed, while a missing
 * part is logged and the rest still go in.
 */
#include "garage/ShowroomModel.h"

#include <spdlog/spdlog.h>
#include <algorithm>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"

namespace moltarra {

MOLTARRA_COMPONENT(ShowroomModel);

void ShowroomModel::Describe(engine::Fields& f) {
  f.Add("vehicleTemplate", &ShowroomModel::vehicleTemplate).Add("parts", &ShowroomModel::parts);
}

void ShowroomModel::OnStart() {
  engine::SceneObject* vehicle = engine::Resources::LoadTemplate(vehicleTemplate);
  if (!vehicle) {
    spdlog::error("Showroom \"{}\": no vehicle template \"{}\"", name(), vehicleTemplate);
    return;
  }
  for (const std::string& part : parts) {
    const auto& children = vehicle->node().children();
    auto found = std::find_if(children.begin(), children.end(),
                              [&part](const engine::Node* child) { return child->object().name() == part; });
    if (found == children.end()) {
      spdlog::error("Showroom \"{}\": the vehicle template \"{}\" has no part \"{}\"", name(), vehicleTemplate, part);
      continue;
    }
    // A name listed twice in parts is placed twice; where two children share a name, the first one
    // is used.
    scene().Instantiate((*found)->object(), &node());
  }
}

}  // namespace moltarra
