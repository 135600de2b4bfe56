#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The look of a vehicle for the garage's showroom: copies of the parts of the vehicle's
// template that are seen (a bike's chassis with rider and wheels, a car's body and wheels),
// without its physics and driving, placed under this object before its first frame.
class ShowroomModel : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  std::string vehicleTemplate;
  std::vector<std::string> parts{"Chassis"};

  void OnStart() override;
};

}  // namespace moltarra
