/*
 * Checks that copied sample lists share their blocks until one of them is appended to or cleared,
 * and that neither change reaches the other list.
 */
#include <gtest/gtest.h>

#include "replay/PoseSamples.h"

namespace {

using Samples = moltarra::PoseSamples<moltarra::PoseSample>;

moltarra::PoseSample At(float z) { return {{0, 0, z}, {1, 0, 0, 0}, {z, 0, 0}, {0, 0, z}}; }

TEST(PoseSamplesTest, ACopySharesTheSamplesAndNeitherSeesTheOthersNewOnes) {
  Samples live;
  const float count = static_cast<float>(Samples::kBlockSamples) + 10;  // a full block and a part-filled one
  for (float z = 0; z < count; ++z) live.push_back(At(z));
  Samples best = live;
  EXPECT_TRUE(best.SharesBlocksWith(live));
  live.push_back(At(-1));
  best.push_back(At(-2));
  ASSERT_EQ(live.size(), best.size());
  EXPECT_EQ(live.back().pos.z, -1);
  EXPECT_EQ(best.back().pos.z, -2);
  // Stops one short of the end, since the last samples are the ones that differ, -1 against -2.
  for (size_t i = 0; i + 1 < live.size(); ++i) ASSERT_EQ(live[i].pos, best[i].pos) << i;
  live.clear();
  EXPECT_TRUE(live.empty());
  EXPECT_EQ(best[5].wheelRot.x, 5);
}

}  // namespace
