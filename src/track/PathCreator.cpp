#include "track/PathCreator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "track/TrackNodes.h"

namespace moltarra {

MOLTARRA_COMPONENT(PathCreator);

void PathCreator::Describe(engine::Fields& f) { f.Add("nodes", &PathCreator::nodes); }

namespace {

// "000", "001", ... as FormatThreeDigits writes them, without making a string.
std::string_view NodeName(size_t index, std::array<char, 24>& buffer) {
  std::array<char, 24> digits{};
  auto written = std::to_chars(digits.data(), digits.data() + digits.size(), index).ptr - digits.data();
  size_t padding = written < 3 ? static_cast<size_t>(3 - written) : 0;
  std::fill_n(buffer.begin(), padding, '0');
  std::copy_n(digits.begin(), written, buffer.begin() + static_cast<std::ptrdiff_t>(padding));
  return {buffer.data(), padding + static_cast<size_t>(written)};
}

bool SameObjects(const std::vector<engine::Node*>& found, const std::vector<engine::Ref<engine::SceneObject>>& held) {
  return std::equal(
      found.begin(), found.end(), held.begin(), held.end(),
      [](const engine::Node* n, const engine::Ref<engine::SceneObject>& r) { return r.Get() == &n->object(); });
}

}  // namespace

// Runs every frame on hundreds of nodes: a name is only set when it differs.
void PathCreator::OnFrame() {
  auto all = ActiveNodesOf(node());
  if (!SameObjects(all, nodes)) {
    nodes.clear();
    for (engine::Node* n : all) nodes.emplace_back(&n->object());
  }
  std::array<char, 24> buffer;
  for (size_t k = 1; k < all.size(); ++k) {
    engine::SceneObject& object = all[k]->object();
    std::string_view name = NodeName(k - 1, buffer);
    if (object.name() != name) object.SetName(std::string(name));
  }
}

}  // namespace moltarra
