#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

struct TrackDescription;
class TrackCentreLine;

// Turns a track file into the track's scene content below its own object when it is
// created: road with kerbs on a ground terrain, barriers, the route ("Route"), the
// path nodes ("Path"), the grid ("Grid"), the checkpoints ("Checkpoints"), the
// finish line ("FinishLine"), the time-trial start point ("TimeTrialStart") and the
// scenery. It hands the race manager the containers and the start point it has no
// others for. A scene includes a track with one object:
//   {"name": "Track", "components": [{"type": "TrackBuilder", "track": "Harbour"}]}
// The command line's --track FILE takes the place of the scene's track.
// A file that is refused builds nothing and leaves one error line in the log.
class TrackBuilder : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // A track name (assets/tracks/NAME.json) or the path of a track file.
  std::string track;

  void OnCreate() override;
  void OnStart() override;

  bool built() const { return built_; }
  // The file that was read (after --track), and the lap's length along the centre line.
  const std::string& trackFile() const { return file_; }
  float lapLength() const { return lapLength_; }
  // The built track's own name (from its file), the same whichever scene races on it.
  const std::string& trackName() const { return trackName_; }

 private:
  void Build(const TrackDescription& description, const TrackCentreLine& line);
  void BuildRoute(const TrackCentreLine& line);
  void BuildPath(const TrackCentreLine& line);
  void BuildGrid(const TrackDescription& description, const TrackCentreLine& line);
  void BuildCheckpoints(const TrackDescription& description, const TrackCentreLine& line);
  void BuildLineAndStart(const TrackDescription& description, const TrackCentreLine& line);
  void HandToRaceManager();

  bool built_ = false;
  std::string file_;
  std::string trackName_;
  float lapLength_ = 0;
  engine::Ref<engine::SceneObject> path_, grid_, checkpoints_, startPoint_;
};

}  // namespace moltarra
