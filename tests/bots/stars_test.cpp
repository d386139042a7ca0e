// Star thresholds from ratings: the strongest persona rated sets three stars, the middle one
// two, whatever personas the rating has.
#include "bots/stars.h"

#include <gtest/gtest.h>

namespace mf::bots {
namespace {

// A rating of `moves` moves whose wins used the given numbers of moves; `losses` games lost.
Rating rated(Persona p, int moves, std::vector<int> winsUsing, int losses = 0) {
  Rating r;
  r.level = "001.json";
  r.persona = p;
  r.moves = moves;
  r.movesUsedAll.assign(static_cast<std::size_t>(moves) + 2, 0);
  for (int used : winsUsing) ++r.movesUsedAll[static_cast<std::size_t>(used)];
  r.movesUsedAll.back() += losses;
  r.wins = static_cast<int>(winsUsing.size());
  r.games = r.wins + losses;
  return r;
}

std::vector<int> spread(int from, int to, int each) {
  std::vector<int> out;
  for (int u = from; u <= to; ++u)
    for (int i = 0; i < each; ++i) out.push_back(u);
  return out;
}

TEST(Stars, StrongestSetsThreeAndTheMiddleSetsTwo) {
  const Rating random = rated(Persona::Random, 30, spread(10, 30, 5), 100);
  const Rating greedy = rated(Persona::Greedy, 30, spread(8, 16, 10));
  const Rating planner = rated(Persona::Planner, 30, spread(5, 14, 10));
  // All three (in any order): planner's best 5 % (5 moves), greedy's median (12).
  auto s = starsFromRatings({planner, random, greedy});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->three, 5);
  EXPECT_EQ(s->two, 12);
  // Random alone: its own best 5 % of all games, and its median over its wins only.
  s = starsFromRatings({random});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->three, 12);
  EXPECT_EQ(s->two, 20);
  EXPECT_EQ(medianWinMoves(random), 20);
  // Two personas: the lower middle is the weaker one.
  s = starsFromRatings({random, planner});
  EXPECT_EQ(s->two, 20);
  EXPECT_NE(starsRule({Persona::Random, Persona::Greedy, Persona::Planner}).find("planner's best"),
            std::string::npos);
}

TEST(Stars, FewWinsFallBackAndNoWinGivesNoThresholds) {
  // The strongest won 2 of 100: no best 5 %, so the fewest moves any win used.
  const Rating weak = rated(Persona::Random, 20, {}, 100);
  const Rating rare = rated(Persona::Planner, 20, {17, 19}, 98);
  auto s = starsFromRatings({weak, rare});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->three, 17);
  EXPECT_EQ(s->two, 17) << "the middle never won: the strongest's median, never below three";
  EXPECT_FALSE(starsFromRatings({weak}));
  EXPECT_FALSE(starsFromRatings({}));
}

}  // namespace
}  // namespace mf::bots
