/*
 * Turns a square grid of height samples into a Bullet height field. SetHeights stores the samples
 * and calls ShapeChanged; CreateShape scales them into a buffer of its own, builds the field on
 * that and sets the offset that puts the object's origin at a corner.
 */
#include "platform/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/ComponentRegistry.h"

namespace engine {

MOLTARRA_COMPONENT(TerrainCollider);

// The shape reads scaledHeights_ in place, so it has to go before the members are destroyed.
TerrainCollider::~TerrainCollider() { ReleaseShape(); }

void TerrainCollider::Describe(Fields& fields) {
  fields.Add("resolution", &TerrainCollider::resolution_)
      .Add("size", &TerrainCollider::size_)
      .Add("heights", &TerrainCollider::heights_);
}

void TerrainCollider::SetHeights(int resolution, const glm::vec3& size, std::vector<float> heights) {
  resolution_ = resolution;
  size_ = size;
  heights_ = std::make_shared<const std::vector<float>>(std::move(heights));
  // Bad data is reported but still stored; CreateShape then returns no shape for it.
  if (!Valid()) {
    spdlog::error(
        "TerrainCollider on \"{}\": {} heights for a resolution of {} and a size of ({}, {}, {}) make no height field",
        object().name(), heights_->size(), resolution, size.x, size.y, size.z);
  }
  ShapeChanged();
}

bool TerrainCollider::Valid() const {
  if (!heights_ || resolution_ < 2 || size_.x <= 0 || size_.z <= 0) return false;
  return heights_->size() == static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_);
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const glm::vec3& scale, bool moving) {
  if (moving) {
    spdlog::error("TerrainCollider on \"{}\" cannot move with a rigid body; it is left out", object().name());
    return nullptr;
  }
  if (!Valid()) return nullptr;
  // Bullet keeps a pointer to these heights instead of copying them, so the buffer is a member and
  // must outlive the shape.
  scaledHeights_.resize(heights_->size());
  float heightScale = size_.y * scale.y;
  std::transform(heights_->begin(), heights_->end(), scaledHeights_.begin(),
                 [heightScale](float h) { return h * heightScale; });
  auto [lowest, highest] = std::minmax_element(scaledHeights_.begin(), scaledHeights_.end());
  float low = *lowest;
  // A flat field still gets a little thickness.
  float high = std::max(*highest, low + 1e-3f);
  auto field =
      std::make_unique<btHeightfieldTerrainShape>(resolution_, resolution_, scaledHeights_.data(), low, high, 1, false);
  // Five samples across a size of 100 leave four gaps, so at scale 1 the step is 25.
  float stepX = size_.x * scale.x / static_cast<float>(resolution_ - 1);
  float stepZ = size_.z * scale.z / static_cast<float>(resolution_ - 1);
  field->setLocalScaling(btVector3(stepX, 1, stepZ));
  // Bullet puts the field's origin in the middle of its bounds; ours is the corner.
  shapeOffset_ = {size_.x * scale.x * 0.5f, (low + high) * 0.5f, size_.z * scale.z * 0.5f};
  return field;
}

}  // namespace engine
