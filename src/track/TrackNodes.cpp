/*
 * Finds the active nodes of a container and keeps its object list and the numbered names below it
 * in step with the hierarchy. Both lookups share one recursive walk. NumberedNodes::Update runs
 * that walk again when the change count or the list's size differs from what it remembered last
 * time.
 */
#include "track/TrackNodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"

namespace moltarra {

namespace {
// Testing each child's own flag is enough: the callers check that the container is active in the
// tree, and the walk does not go below an inactive node.
void CollectActive(engine::Node& node, std::vector<engine::Node*>& out) {
  for (engine::Node* child : node.children()) {
    if (!child->object().activeOwn()) continue;
    out.push_back(child);
    CollectActive(*child, out);
  }
}
}  // namespace

std::vector<engine::Node*> ActiveNodesBelow(engine::Node& container) {
  std::vector<engine::Node*> out;
  if (container.object().activeInTree()) CollectActive(container, out);
  return out;
}

std::vector<engine::Node*> ActiveNodesOf(engine::Node& container) {
  std::vector<engine::Node*> out;
  if (!container.object().activeInTree()) return out;
  out.push_back(&container);
  CollectActive(container, out);
  return out;
}

namespace {

// The number zero-padded to `digits`, as FormatZeroPadded writes it, without making a string.
std::string_view Numbered(size_t number, int digits, std::array<char, 48>& buffer) {
  // The returned view points into the caller's buffer and lasts until the next call.
  std::array<char, 24> written{};
  auto count =
      static_cast<size_t>(std::to_chars(written.data(), written.data() + written.size(), number).ptr - written.data());
  size_t width = static_cast<size_t>(std::clamp(digits, 0, 24));
  size_t padding = count < width ? width - count : 0;
  std::fill_n(buffer.begin(), padding, '0');
  std::copy_n(written.begin(), count, buffer.begin() + static_cast<std::ptrdiff_t>(padding));
  return {buffer.data(), padding + count};
}

bool SameObjects(const std::vector<engine::Node*>& found, const std::vector<engine::Ref<engine::SceneObject>>& held) {
  return std::equal(
      found.begin(), found.end(), held.begin(), held.end(),
      [](const engine::Node* n, const engine::Ref<engine::SceneObject>& r) { return r.Get() == &n->object(); });
}

}  // namespace

void NumberedNodes::Update(engine::Node& container, std::vector<engine::Ref<engine::SceneObject>>& list) {
  // The size test also notices a list that was altered from outside.
  if (current_ && treeSeen_ == container.treeChanges() && listed_ == list.size()) return;
  auto all = ActiveNodesOf(container);
  if (!SameObjects(all, list)) {
    list.clear();
    for (engine::Node* n : all) list.emplace_back(&n->object());
  }
  std::array<char, 48> buffer;
  // Starts at 1 because all[0] is the container, which keeps its name. With first number 0 and 3
  // digits, all[1] becomes "000".
  for (size_t k = 1; k < all.size(); ++k) {
    engine::SceneObject& object = all[k]->object();
    std::string_view name = Numbered(firstNumber_ + k - 1, digits_, buffer);
    if (object.name() != name) object.SetName(std::string(name));
  }
  // After the renaming above, which counts as a change too.
  treeSeen_ = container.treeChanges();
  listed_ = list.size();
  current_ = true;
}

}  // namespace moltarra
