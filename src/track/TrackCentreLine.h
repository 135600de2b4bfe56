#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "track/TrackFile.h"

namespace moltarra {

// The smoothed, closed centre line of a track file, measured by distance from the
// start line (the file's first point). Long gaps between the file's points are filled
// along straight lines (so straights stay straight), the points are joined by a
// centripetal Catmull-Rom curve (which rounds the corners off without loops or
// overshoot) and the curve is resampled every metre; distances are measured along it.
class TrackCentreLine {
 public:
  struct Station {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};  // unit, along the direction of travel
    glm::vec3 right{1.0f, 0.0f, 0.0f};    // unit, level
    float widthLeft = 0;                  // the road's width left and right of the line
    float widthRight = 0;
    float distance = 0;
    glm::vec3 LeftEdge() const { return position - right * widthLeft; }
    glm::vec3 RightEdge() const { return position + right * widthRight; }
  };

  explicit TrackCentreLine(const std::vector<TrackDescription::Point>& points);

  float length() const { return length_; }
  // The line at a distance; any distance wraps into one lap.
  Station At(float distance) const;
  // Signed curvature (1 / radius, positive in a right-hand bend) at a distance, from
  // the heading change over a few metres either side.
  float Curvature(float distance) const;
  // The distances at which the line crosses itself, if it does.
  std::optional<std::pair<float, float>> FirstCrossing() const;
  // A bend tighter than the road's width on its inner side (the road would fold over
  // itself there): its distance.
  std::optional<float> FirstFold() const;
  // The road coming closer to another part of itself than the two widths allow (the
  // road surfaces overlap): the two distances.
  std::optional<std::pair<float, float>> FirstOverlap() const;
  // For the stations every `step` metres: which of their sides (1 left, 2 right) face
  // another part of the road less than `clearance` metres beyond the edge.
  std::vector<int> SidesNearItself(float step, float clearance) const;
  // The stations every `step` metres over one lap, from the line.
  std::vector<Station> Stations(float step) const;

 private:
  std::vector<Station> samples_;  // one per metre (the last one closes the loop)
  float length_ = 0;
};

}  // namespace moltarra
