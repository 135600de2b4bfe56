/*
 * Places a tree of 2D widgets on the screen, draws them and finds what lies under a screen point.
 * Layout comes first: it sets the screen size and scale that the conversions use and has Collect
 * fill the entry list, which Emit then draws in order. The entries are plain widget pointers, kept
 * until the next Layout.
 */
#include "platform/ui/SpriteRoot.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Alpha2D.h"
#include "platform/ui/Collider2D.h"
#include "platform/ui/Physics2D.h"
#include "platform/ui/UiBatch.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

MOLTARRA_COMPONENT(SpriteRoot);

void SpriteRoot::Describe(Fields& f) {
  f.Add("sortingOrder", &SpriteRoot::sortingOrder).Add("manualHeight", &SpriteRoot::manualHeight);
}

void SpriteRoot::Layout(glm::ivec2 screenSize) {
  screen_ = glm::max(screenSize, glm::ivec2(1));
  // A 1080 pixel high window with manualHeight 720 gives 1.5. The screen is at least 1 pixel high,
  // so FromScreen never divides by zero.
  scale_ = static_cast<float>(screen_.y) / (manualHeight > 0 ? manualHeight : 720.0f);
  entries_.clear();
  Collect(node(), 1.0f);
  // Insertion sort keeps the hierarchy order among equal depths and needs no buffer.
  for (size_t i = 1; i < entries_.size(); ++i) {
    Entry moving = entries_[i];
    size_t j = i;
    while (j > 0 && entries_[j - 1].widget->depth > moving.widget->depth) {
      entries_[j] = entries_[j - 1];
      --j;
    }
    entries_[j] = moving;
  }
}

// Walks depth first, parents before children. An inactive object or another enabled root ends the
// walk for its whole subtree. Alpha is passed by value, so siblings do not affect each other.
void SpriteRoot::Collect(Node& at, float alpha) {
  SceneObject& object = at.object();
  if (!object.activeOwn()) return;
  if (auto* nested = object.GetComponent<UiRoot>(); nested && nested != this && nested->enabled()) return;
  if (auto* animator = object.GetComponent<Alpha2D>(); animator && animator->enabled()) alpha *= animator->alpha;
  for (const auto& component : object.components()) {
    if (auto* widget = dynamic_cast<Widget2D*>(component.get()); widget && widget->isLive()) {
      entries_.push_back({widget, alpha});
    }
  }
  for (Node* child : at.children()) Collect(*child, alpha);
}

// Applied right to left: world to root space, scale with y flipped, then move the origin to the
// screen's centre.
glm::mat4 SpriteRoot::WorldToScreen() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(screen_.x * 0.5f, screen_.y * 0.5f, 0));
  m = glm::scale(m, glm::vec3(scale_, -scale_, 1.0f));
  return m * node().worldToLocal();
}

void SpriteRoot::Emit(UiBatch& batch) {
  const glm::mat4 worldToScreen = WorldToScreen();
  for (const Entry& entry : entries_) {
    // A widget may have stopped being live since Layout.
    if (!entry.widget->isLive()) continue;
    entry.widget->Emit(batch, worldToScreen * entry.widget->node().localToWorld(), entry.alpha, scale_);
  }
}

// Undoes WorldToScreen: on a 1920x1080 screen at scale 1.5, pixel (960, 240) is (0, 200) in root
// space.
glm::vec3 SpriteRoot::FromScreen(glm::vec2 screen) const {
  const glm::vec2 local{(screen.x - screen_.x * 0.5f) / scale_, (screen_.y * 0.5f - screen.y) / scale_};
  return node().ToWorldPoint(glm::vec3(local, 0));
}

glm::vec2 SpriteRoot::ToScreen(const glm::vec3& world) const {
  return glm::vec2(WorldToScreen() * glm::vec4(world, 1));
}

SceneObject* SpriteRoot::HitTest(glm::vec2 screenPoint) {
  const glm::vec3 world = FromScreen(screenPoint);
  RayHit2D hit = Physics2D::Raycast(glm::vec2(world), [this](const Collider2D& collider) {
    return collider.node().IsChildOf(&node()) || &collider.node() == &node();
  });
  return hit.object();
}

}  // namespace engine::ui
