#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// The floating name tag of an opponent: a 3D text that rides with its racer and shows its
// position, name and distance while the racer is near the player and still ahead of them.
// The tag's direct children with renderers (its backing) show only together with the text,
// and a backing plate widens for a text longer than itself.
class RacerName : public engine::Component {
 public:
  enum class DisplayFormat { Rank = 0, RankAndName = 1, NameAndDistance = 2, RankNameDistance = 3 };

  static void Describe(engine::Fields& f);

  DisplayFormat displayFormat = DisplayFormat::Rank;
  engine::Ref<engine::SceneObject> target;
  glm::vec3 positionOffset{0.0f, 1.75f, 0.5f};  // subtracted from the racer's position
  float distanceToDisplay = 30;
  bool onlyShowRankAhead = false;

  void OnStart() override;
  void OnFrame() override;

  bool isPlayerAhead() const { return isPlayerAhead_; }
  // The tag's text for a racer in position rank with that name, distance metres away.
  static std::string FormatLabel(DisplayFormat format, int rank, const std::string& name, float distance);
  // A racer's name as its tag shows it: a name longer than a player may type (16 letters)
  // is cut short with an ellipsis, so the tag stays about the size of its racer.
  static constexpr size_t kTagNameLetters = 16;
  static std::string TagName(const std::string& name);

 private:
  void FollowTarget(const engine::Node& racer);
  bool Visible(const engine::SceneObject& racer, float distance) const;
  void ShowLabel(bool visible, const std::string& text);
  void MeasurePlates();
  void FitPlates(float textWidth);

  // A backing plate: its own width in the tag's units and the x scale it came with.
  struct Plate {
    engine::Ref<engine::SceneObject> object;
    float width = 0;
    float scaleX = 1;
  };
  std::vector<Plate> plates_;
  bool isPlayerAhead_ = false;
  engine::Ref<engine::SceneObject> player;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::RacerName::DisplayFormat, "Rank", "RankAndName", "NameAndDistance", "RankNameDistance");
