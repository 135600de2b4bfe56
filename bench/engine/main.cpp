// Prints the engine core's costs: per-frame updates, template copies and the store.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "StoreBench.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/resources/SceneFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// A typical small behaviour: reads the clock and moves a value each frame.
class Spinner : public engine::Component {
 public:
  float angle = 0;
  float speed = 90;
  static void Describe(engine::Fields& f) { f.Add("angle", &Spinner::angle).Add("speed", &Spinner::speed); }
  void OnFrame() override { angle += speed * engine::Time::Current().frameTime(); }
};
// BenchLargeScene's scene text names this type as "Spinner", so a rename has to be made in both
// places.
MOLTARRA_COMPONENT(Spinner);

// Sorts its own copy, so the caller's samples keep their order. It needs at least one sample; with
// an even count it returns the upper of the middle two, index 300 of 600.
double MedianMicroseconds(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

void BenchFrameUpdates() {
  engine::Engine engine(1);
  for (int i = 0; i < 10000; ++i) engine::CreateObject("S")->AddComponent<Spinner>();
  // The first frame with the new components runs untimed, so one-off start work does not enter the
  // samples.
  engine.Tick(1.0f / 60);
  std::vector<double> samples;
  for (int frame = 0; frame < 600; ++frame) {
    auto start = Clock::now();
    engine.Tick(1.0f / 60);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::printf("frame with 10,000 components: %.1f us median (goal <= 1000 us)\n", MedianMicroseconds(samples));
}

void BenchInstantiate() {
  engine::Engine engine(1);
  auto* root = engine.holdingScene().CreateObject("Template");
  engine::Node* parent = &root->node();
  for (int i = 1; i < 50; ++i) {
    // Every fifth node hangs from the root and the others from the node before, so the template is
    // a set of short chains: 1 to 4, then 5 to 9, up to 45 to 49. With the root that makes 50
    // nodes.
    auto* child = engine.holdingScene().CreateObject("Node", i % 5 == 0 ? &root->node() : parent);
    child->AddComponent<Spinner>();
    parent = &child->node();
  }
  std::vector<double> samples;
  for (int round = 0; round < 2000; ++round) {
    auto start = Clock::now();
    engine::SceneObject* copy = engine::Instantiate(*root);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // Destroying the copy, and the tick after every hundredth round, happen once the sample is
    // taken, so only the copying is timed.
    engine::Destroy(copy);
    if (round % 100 == 99) engine.Tick(1.0f / 60);
  }
  std::printf("instantiate a 50-node template: %.1f us median (goal <= 50 us)\n", MedianMicroseconds(samples));
}

// A scene file of 100,000 objects (100 parents of 999 children each): loading and
// ending it should cost time in proportion to the count.
void BenchLargeScene() {
  // The closing brace is left off on purpose: a child adds it at once, while a parent first adds
  // its "children" list.
  const std::string object = R"({"name": "Rock", "components": [{"type": "Spinner"}])";
  std::string text = R"({"objects": [)";
  for (int parent = 0; parent < 100; ++parent) {
    text += (parent ? ", " : "") + object + R"(, "children": [)";
    for (int child = 0; child < 999; ++child) text += (child ? ", " : "") + object + "}";
    text += "]}";
  }
  text += "]}";
  engine::Engine engine(1);
  auto start = Clock::now();
  auto result = engine::SceneFile::LoadText(text, "large.json", engine.activeScene());
  double loaded = std::chrono::duration<double>(Clock::now() - start).count();
  // Counted after loading and before the scene is emptied, so the printed number is what the
  // loader really made.
  size_t count = engine.activeScene().objects().size();
  start = Clock::now();
  engine.activeScene().DestroyAllNow();
  double ended = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("scene of %zu objects (%d errors): loaded in %.2f s, ended in %.2f s (goal about 1 s together)\n", count,
              result.errors, loaded, ended);
}

}  // namespace

int main() {
  BenchFrameUpdates();
  BenchInstantiate();
  BenchLargeScene();
  RunStoreBenchmarks();
  return 0;
}
