/*
 * Runs a racer's floating tag. OnStart measures the plates behind the text; OnFrame then takes the
 * distance, moves the tag, works out which side of the player the racer is on and decides whether
 * the tag shows before it writes the label. That order matters, because Visible reads the
 * isPlayerAhead_ flag set just before it. ShowLabel lays out the text and passes its width to
 * FitPlates, which scales from the sizes kept at the start, so widening does not build up from
 * frame to frame.
 */
#include "hud/RacerName.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/Utf8.h"
#include "track/Statistics.h"

namespace moltarra {

MOLTARRA_COMPONENT(RacerName);

namespace {
// Room left on each side of the text on a plate that had to widen, in the tag's units.
constexpr float kPlateMargin = 0.2f;
}  // namespace

void RacerName::Describe(engine::Fields& f) {
  f.Add("displayFormat", &RacerName::displayFormat)
      .Add("target", &RacerName::target)
      .Add("positionOffset", &RacerName::positionOffset)
      .Add("distanceToDisplay", &RacerName::distanceToDisplay)
      .Add("onlyShowRankAhead", &RacerName::onlyShowRankAhead);
}

void RacerName::OnStart() {
  player = engine::FindWithTag("Player");
  MeasurePlates();
}

// Takes each plate's width from its mesh bounds times its x scale, skipping children without a
// mesh or a renderer. It has to run before the plates are widened, or a stretched scale would be
// kept as the original one.
void RacerName::MeasurePlates() {
  plates_.clear();
  for (engine::Node* child : node().children()) {
    auto* source = child->object().GetComponent<engine::MeshSource>();
    if (!source || !source->mesh() || !child->object().GetComponent<engine::Renderer>()) continue;
    const engine::Bounds& bounds = source->mesh()->bounds();
    const float scaleX = child->localScale().x;
    plates_.push_back({&child->object(), (bounds.max.x - bounds.min.x) * scaleX, scaleX});
  }
}

void RacerName::FitPlates(float textWidth) {
  for (const Plate& plate : plates_) {
    engine::SceneObject* object = plate.object.Get();
    // A plate whose object is gone, or whose width is not above zero, is left alone; this also
    // keeps the division below from dividing by zero.
    if (!object || !(plate.width > 0)) continue;
    // A plate 2 wide behind a text 2.6 wide needs 2.6 + 0.4 = 3, so its scale grows 1.5 times. A
    // text 1 wide gives 0.7, which is held at 1 and restores the plate's original width.
    const float widen = std::max(1.0f, (textWidth + 2 * kPlateMargin) / plate.width);
    glm::vec3 scale = object->node().localScale();
    scale.x = plate.scaleX * widen;
    object->node().SetLocalScale(scale);
  }
}

std::string RacerName::TagName(const std::string& name) {
  if (engine::ui::utf8::Length(name) <= kTagNameLetters) return name;
  std::string shortened;
  size_t pos = 0;
  // Copies at most 15 letters, so that the ellipsis makes the sixteenth. Spaces left at the cut
  // are dropped to keep the ellipsis against the last word.
  for (size_t letter = 0; letter + 1 < kTagNameLetters && pos < name.size(); ++letter)
    engine::ui::utf8::Append(shortened, engine::ui::utf8::Next(name, pos));
  while (!shortened.empty() && shortened.back() == ' ') shortened.pop_back();
  return shortened + "\u2026";
}

std::string RacerName::FormatLabel(DisplayFormat format, int rank, const std::string& name, float distance) {
  const std::string r = std::to_string(rank);
  // Cuts towards zero, so 12.9 shows as 12M. The range is tested before the cast because
  // converting a float that does not fit the integer type is undefined.
  const float whole = std::trunc(distance);
  const long long metres = std::fabs(whole) < 1e15f ? static_cast<long long>(whole) : 0;  // NaN too
  const std::string d = std::to_string(metres) + "M";
  switch (format) {
    case DisplayFormat::Rank:
      return r;
    case DisplayFormat::RankAndName:
      return r + "  " + name;
    case DisplayFormat::NameAndDistance:
      return name + "  " + d;
    case DisplayFormat::RankNameDistance:
      return r + "  " + name + "  " + d;
  }
  return r;
}

// A tag only shows: with nobody watching it stays where it is.
void RacerName::OnFrame() {
  if (!engine::Engine::Current().watched()) return;
  engine::SceneObject* racer = target.Get();
  if (!racer) return;
  if (!player) player = engine::FindWithTag("Player");  // the player's racer may come after the tag
  if (!player) return;
  // The tag still stands where the last frame put it, at its racer.
  const float dist = glm::distance(node().position(), player->node().position());
  FollowTarget(racer->node());
  // In the player's own space a negative z puts the racer behind the player.
  isPlayerAhead_ = player->node().ToLocalPoint(racer->node().position()).z < 0;
  const bool visible = Visible(*racer, dist);
  const auto* stats = racer->GetComponent<Statistics>();
  ShowLabel(visible, visible ? FormatLabel(displayFormat, stats ? stats->rank : 0, TagName(racer->name()), dist) : "");
}

void RacerName::FollowTarget(const engine::Node& racer) {
  // Copies local coordinates, so the tag and its racer need parents that share one frame. Only the
  // heading is taken over; the tag keeps its own tilt on the other two axes.
  node().SetLocalPosition(racer.localPosition() - positionOffset);
  const glm::vec3 own = node().localEuler();
  node().SetLocalEuler({own.x, racer.localEuler().y, own.z});
}

bool RacerName::Visible(const engine::SceneObject& racer, float distance) const {
  // Written so that a distance of NaN (a racer whose position was lost) hides the tag.
  if (!(distance <= distanceToDisplay) || isPlayerAhead_) return false;
  if (!onlyShowRankAhead) return true;
  const auto* stats = racer.GetComponent<Statistics>();
  const auto* playerStats = player->GetComponent<Statistics>();
  // Just the racer one place better passes: a player in position 4 sees the tag of position 3. If
  // either side has no Statistics, the tag stays hidden.
  return stats && playerStats && stats->rank == playerStats->rank - 1;
}

void RacerName::ShowLabel(bool visible, const std::string& text) {
  if (auto* label = GetComponent<engine::ui::TextMesh>()) {
    label->SetText(text);
    if (visible) {
      label->UpdateLayout();
      // Turns the laid-out width into the tag's units: an extent of 640 at font size 64 and
      // character size 0.2 gives 2. The clamp keeps a font size of 0 from dividing by zero.
      FitPlates(label->cache().result().extent.x * label->characterSize /
                static_cast<float>(std::clamp(label->fontSize, 1, 512)));
    }
  }
  for (engine::Node* child : node().children()) {
    if (auto* renderer = child->object().GetComponent<engine::Renderer>()) renderer->SetEnabled(visible);
  }
}

}  // namespace moltarra
