// Drive figures of the shipped vehicles on a flat ground, headless: the launch to top
// speed through the gears, braking from 100 mph, a 30 m turn at 40 mph, a wall at top
// speed. Prints its figures; never fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/math/Rotation.h"
#include "platform/time/Time.h"
#include "support/VehicleWorld.h"

namespace {

using namespace testing_support;
using moltarra::Motorbike_Controller;

// Every tick advances the engine by this step and the drives read the engine's clock, so the
// printed seconds are simulated time, counted in steps of about 0.017 s.
constexpr float kFrame = 1.0f / 60.0f;
// Miles per hour in one metre per second. Turn compares its target with ForwardSpeed in metres per
// second, so 40 mph becomes 40 / 2.237, about 17.9.
constexpr float kMph = 2.237f;

// The driver interface of either controller.
struct Controls {
  // Binds references to the controller's own fields, so a write here drives the vehicle and a read
  // sees the latest tick. The controller must outlive this object. A car leaves `bike` null, which
  // makes lean() return 0.
  template <class Controller>
  explicit Controls(Controller& c, const Motorbike_Controller* bike = nullptr)
      : motorInput(c.motorInput),
        brakeInput(c.brakeInput),
        steerInput(c.steerInput),
        currentSpeed(c.currentSpeed),
        topSpeed(c.topSpeed),
        currentGear(c.currentGear),
        controllable(c.controllable),
        motorbike(bike) {}
  float lean() const { return motorbike ? motorbike->lean() : 0.0f; }

  float& motorInput;
  float& brakeInput;
  float& steerInput;
  float& currentSpeed;
  float& topSpeed;
  int& currentGear;
  bool& controllable;
  const Motorbike_Controller* motorbike;
};

struct World {
  // Declared first so that it exists before the constructor body fills the scene, and is destroyed
  // after `bike`, whose references point into the vehicle's components.
  engine::Engine engine{7};
  engine::SceneObject* vehicle = nullptr;
  // Holds either kind of vehicle. It stays null when the spawn fails or neither controller is
  // found, and each drive tests it before using mph() or position(), which dereference unchecked.
  std::unique_ptr<Controls> bike;

  explicit World(const std::string& templatePath) {
    MakeGround(0, 4000);
    StartShellRunning();
    vehicle = SpawnVehicle(templatePath, {0, 0.05f, -1500});
    if (!vehicle) return;
    engine.Tick(kFrame);
    if (auto* b = vehicle->GetComponent<Motorbike_Controller>()) {
      bike = std::make_unique<Controls>(*b, b);
    } else if (auto* c = vehicle->GetComponent<moltarra::Car_Controller>()) {
      bike = std::make_unique<Controls>(*c);
    }
    if (bike) bike->controllable = true;
  }
  double now() { return engine.time().time(); }
  void Run(double seconds) {
    double end = now() + seconds;
    while (now() < end) engine.Tick(kFrame);
  }
  float mph() const { return bike->currentSpeed; }
  glm::vec3 position() const { return vehicle->node().position(); }
};

void Launch(const std::string& path) {
  World w(path);
  if (!w.bike) return;
  w.bike->motorInput = 1;
  double start = w.now();
  // -1 marks a speed not reached yet, so each time is taken once; a vehicle that never sees 100
  // mph prints -1.00 for it.
  double to60 = -1, to100 = -1, toTop = -1;
  int highestGear = 0;
  std::string gears;
  int lastGear = -1;
  float top = 0;
  while (w.now() - start < 30) {
    w.engine.Tick(kFrame);
    w.bike->motorInput = 1;
    float v = w.mph();
    top = std::max(top, v);
    if (to60 < 0 && v >= 60) to60 = w.now() - start;
    if (to100 < 0 && v >= 100) to100 = w.now() - start;
    if (toTop < 0 && v >= w.bike->topSpeed * 0.95f) toTop = w.now() - start;
    // Records changes of gear, the first one included because lastGear starts at -1. Going 1, 2, 3
    // and back to 2 reads "1232".
    if (w.bike->currentGear != lastGear) {
      lastGear = w.bike->currentGear;
      gears += std::to_string(lastGear);
    }
    highestGear = std::max(highestGear, w.bike->currentGear);
    // Elapsed time in sixtieths, modulo 30, gives a trace line about every half second.
    if (std::getenv("MOLTARRA_TRACE") && static_cast<int>((w.now() - start) * 60) % 30 == 0) {
      glm::vec3 e = w.vehicle->node().euler();
      std::printf("  t %.2f v %.0f pos %.2f %.2f %.2f euler %.1f %.1f %.1f\n", w.now() - start, v, w.position().x,
                  w.position().y, w.position().z, e.x, e.y, e.z);
    }
  }
  std::printf("%-28s launch: 0-60 mph %.2f s, 0-100 mph %.2f s, 95%% of %.0f mph in %.2f s; top %.0f mph; gears %s\n",
              path.c_str(), to60, to100, w.bike->topSpeed, toTop, top, gears.c_str());
}

void Braking(const std::string& path) {
  World w(path);
  if (!w.bike) return;
  // The time limit ends the run-up of a vehicle that cannot reach 100 mph; it then brakes from the
  // speed it has, which is the one printed.
  while (w.mph() < 100 && w.now() < 30) {
    w.bike->motorInput = 1;
    w.engine.Tick(kFrame);
  }
  float from = w.mph();
  glm::vec3 start = w.position();
  double t0 = w.now();
  // Signed forward speed also ends the loop if the vehicle starts to roll backwards; the 20 s
  // limit covers one that never settles.
  while (ForwardSpeed(*w.vehicle) > 0.05f && w.now() - t0 < 20) {
    w.bike->motorInput = 0;
    w.bike->brakeInput = 1;
    w.engine.Tick(kFrame);
  }
  float distance = glm::length(w.position() - start);
  std::printf("%-28s braking: %.0f mph to rest in %.1f m, %.2f s\n", path.c_str(), from, distance, w.now() - t0);
}

void Turn(const std::string& path) {
  World w(path);
  if (!w.bike) return;
  const float radius = 30, target = 40 / kMph;
  glm::vec3 centre{0, 0, 0};
  bool circling = false;
  double start = w.now(), circleStart = 0;
  float worstRoll = 0, leanSum = 0, minR = 1e9f, maxR = 0;
  int leanSamples = 0;
  while (w.now() - start < 40) {
    float speed = ForwardSpeed(*w.vehicle);
    float shortfall = target - speed;
    // Proportional speed hold: full throttle from 2 m/s too slow, full brake from about 3.3 m/s
    // too fast, and never both at once.
    w.bike->motorInput = engine::math::Clamp(shortfall * 0.5f, 0.0f, 1.0f);
    w.bike->brakeInput = engine::math::Clamp(-shortfall * 0.3f, 0.0f, 1.0f);
    glm::vec3 p = w.position();
    if (!circling && speed >= target * 0.98f) {
      circling = true;
      circleStart = w.now();
      // Fixed once, 30 m to the right of where the vehicle reaches 98% of the target speed, so the
      // circle starts under its wheels and later drift shows up as a change of radius.
      centre = p + w.vehicle->node().right() * radius;
    }
    if (circling) {
      // Aim at a point a little way round the circle (clockwise, turning right).
      glm::vec3 out = p - centre;
      out.y = 0;
      // 0.35 rad is about 20 degrees, or 10.5 m of arc ahead. On the circle and along its tangent,
      // the aim point bears half that, about 10 degrees, which the division by 20 below turns into
      // half steering.
      float angle = std::atan2(out.x, out.z) + 0.35f;
      glm::vec3 aim = centre + glm::vec3(std::sin(angle), 0, std::cos(angle)) * radius;
      glm::vec3 to = aim - p;
      float heading =
          engine::math::SignedAngle(w.vehicle->node().forward(), glm::normalize(glm::vec3(to.x, 0, to.z)), {0, 1, 0});
      w.bike->steerInput = engine::math::Clamp(heading / 20, -1.0f, 1.0f);
      // The first 3 s are left out so that the entry into the turn does not count in the radius
      // and lean figures.
      if (w.now() - circleStart > 3) {
        float r = glm::length(glm::vec3(out.x, 0, out.z));
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
        leanSum += w.bike->lean();
        ++leanSamples;
      }
    }
    // Folds an angle given as 0 to 360 into a tilt to either side: 358 counts as 2.
    float roll = w.vehicle->node().euler().z;
    worstRoll = std::max(worstRoll, std::min(roll, 360 - roll));
    w.engine.Tick(kFrame);
  }
  bool upright = w.position().y > -1 && w.position().y < 2;
  char lean[96] = "";
  if (w.bike->motorbike) {
    std::snprintf(lean, sizeof lean, ", chassis lean %.1f deg %s", leanSamples ? leanSum / leanSamples : 0.0f,
                  leanSamples && leanSum < 0 ? "(into the turn)" : "(OUTWARDS)");
  }
  std::printf("%-28s turn: 30 m circle at %.0f mph, radius %.1f..%.1f m%s, body roll at most %.2f deg, %s\n",
              path.c_str(), w.mph(), minR, maxR, lean, worstRoll, upright ? "upright" : "FELL");
}

void Wall(const std::string& path) {
  World w(path);
  if (!w.bike) return;
  float wallZ = 0;
  // Centred on z 0 and 0.2 m deep, so the near face is at -0.1. The vehicle spawns at z -1500,
  // which leaves it the run-up to gather speed.
  MakeBlock("Wall", {0, 2, wallZ}, {20, 4, 0.2f});
  float fastest = 0;
  double start = w.now();
  // Low speed alone cannot end the run, because the vehicle also starts at rest; it must first be
  // within 5 m of the wall or beyond it.
  while (w.now() - start < 60 && !(w.position().z > wallZ - 5 && w.mph() < 1)) {
    w.bike->motorInput = 1;
    w.engine.Tick(kFrame);
    fastest = std::max(fastest, w.mph());
  }
  float z = w.position().z;
  std::printf("%-28s wall: met a 0.2 m wall at %.0f mph; stopped at z %.2f (wall face at %.2f): %s\n", path.c_str(),
              fastest, z, wallZ - 0.1f, z < wallZ ? "held" : "PASSED THROUGH");
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);  // the figures only
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) paths.push_back(argv[i]);
  if (paths.empty()) paths = {"PlayerVehicles/Vexl", "PlayerVehicles/Vexl R", "Cars/Coupe", "Cars/Hatch"};
  // Each drive builds and destroys its own World, so none inherits speed, position or the wall
  // from the one before.
  for (const std::string& path : paths) {
    Launch(path);
    Braking(path);
    Turn(path);
    Wall(path);
  }
  return 0;
}
