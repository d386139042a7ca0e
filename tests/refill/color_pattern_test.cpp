// The turn a new match takes from the same-coloured matches around its cell: every outcome of
// CheckColor, the angles it can leave, and the debug labels and draws of the branches that no
// recorded runner output reaches.
#include <gtest/gtest.h>

#include <set>

#include "support/test_board.h"

namespace mf::test {
namespace {

// Held boards stepped by 0.01 s, the refill's own time grid.
const BoardOptions kRefill{.held = true, .step = 0.01};

// The new cell is 19 on a five-row board. Its slots: 0 -> 20, 1 -> 11 (above), 2 -> 18,
// 3 -> 27 (below). Slots of 20: 0 -> 21, 1 -> 12, 3 -> 28. Of 18: 1 -> 10, 2 -> 17, 3 -> 26.
// Of 11: 0 -> 12, 1 -> 3, 2 -> 10. Of 27: 0 -> 28, 2 -> 26, 3 -> 35.
constexpr int kNew = 19;
constexpr int kCandidate = 1;
constexpr float kCreated = 270;  // the angle AddNewMatch drew; a kept turn leaves it
const std::set<float> kRandom{90, 180};

struct Put {
  int cell;
  float recorded;
  int colour = kCandidate;
};

struct PatternRow {
  const char* name;
  std::vector<Put> puts;
  std::set<float> angles;  // every angle the outcome can leave
};

// One board a seed: the rows' cells, then CheckColor on a fresh match. Calls `check` after each
// run with the board and the debug lines and draws the check took.
template <class Check>
std::set<float> runPattern(const PatternRow& r, Check check) {
  std::set<float> angles;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    TestBoard b(uniformBoard(5, ".."), {.seed = seed, .held = true, .step = 0.01});
    // The candidate is not a colour in play, so a kept turn's ChangeColor draws once.
    b.grid().colorNumberInLevel = {0, 2, 3};
    for (const Put& p : r.puts) {
      Match* m = b.put(p.cell, p.colour, p.recorded);
      m->object().localEuler = {0, 45, 0};  // turned since: only the recorded angle counts
    }
    eng::Object* fresh = b.world().instantiate(b.grid().matchObjectList[0], {0, 0, 20}, {});
    fresh->localEuler = {0, kCreated, 0};
    const std::size_t logFrom = b.log.size();
    const auto drawsFrom = b.s.random.draws();
    b.grid().CheckColor(kNew, kCandidate, fresh);
    check(b.logSince(logFrom), b.s.random.draws() - drawsFrom);
    EXPECT_EQ(fresh->localEuler.get().x, 0) << r.name;
    EXPECT_EQ(fresh->localEuler.get().z, 0) << r.name;
    angles.insert(fresh->localEuler.get().y);
    // The check turns only the new match and leaves every cell as it found it.
    EXPECT_FALSE(b.cell(kNew).match) << r.name;
  }
  return angles;
}

// The outcome of each row: the angles the new match can be left at over many seeds (a kept
// turn, a fixed one, or 90 or 180 at random). Which branch writes which debug label is guarded
// by the recorded runner outputs, whose logs hold every label; the draws follow from the kind
// of turn the angles show. Both are pinned below for the branches no recorded run reaches.
void runRows(const std::vector<PatternRow>& rows) {
  for (const PatternRow& r : rows)
    EXPECT_EQ(runPattern(r, [](const auto&, auto) {}), r.angles) << r.name;
}

TEST(CheckColor, NoOrManyNeighboursOfTheColour) {
  runRows({
      {"n = 0: B1 then A26, turned to 90 or 180", {{20, 90, 0}, {11, 0, 2}}, kRandom},
      {"n = 3: A25 keeps the turn", {{20, 90}, {11, 0}, {18, 180}}, {kCreated}},
      {"n = 4: A26 keeps the turn", {{20, 90}, {11, 0}, {18, 180}, {27, 270}}, {kCreated}},
  });
}

TEST(CheckColor, OneNeighbourInTheRowFollowsTheFirstTable) {
  runRows({
      {"A1: lone neighbour below without partners", {{27, 0}}, kRandom},
      {"A4: F vertical, partner above F", {{20, 270}, {12, 0}}, {90}},
      {"A4: negative recorded angle counts by its size", {{20, -270}, {12, 0}}, {90}},
      {"A2: F vertical, partner in the row vertical", {{20, 90}, {21, 90}}, kRandom},
      {"A3: F vertical, partner in the row horizontal", {{20, 90}, {21, 0}}, {90}},
      {"A5: F horizontal, partner in the row", {{20, 0}, {21, 90}}, {kCreated}},
      {"A6: F horizontal, partner in the column vertical", {{20, 180}, {12, 270}}, {kCreated}},
      {"A7: F horizontal, partner in the column horizontal", {{20, 0}, {28, 0}}, kRandom},
      {"F in slot 0 with two partners still follows the first table",
       {{20, 90}, {21, 90}, {12, 0}},
       kRandom},
      {"F in slot 2 with one partner follows the first table", {{18, 90}, {10, 0}}, {90}},
      {"89.9 is not vertical: A5 where 90 gives A2 or A3", {{20, 89.9f}, {21, 90}}, {kCreated}},
  });
}

TEST(CheckColor, OneNeighbourInTheColumnFollowsTheSecondTable) {
  runRows({
      {"A10: F vertical, partner in the column", {{11, 90}, {3, 0}}, {kCreated}},
      {"A8: F vertical, partner in the row vertical", {{11, 270}, {12, 90}}, kRandom},
      {"A9: F vertical, partner in the row horizontal", {{11, 90}, {10, 180}}, {kCreated}},
      {"A11: F horizontal, partner in the row", {{27, 0}, {28, 90}}, {180}},
      {"A12: F horizontal, partner in the column vertical", {{27, 180}, {35, 90}}, {180}},
      {"A13: F horizontal, partner in the column horizontal", {{27, 180}, {35, 0}}, kRandom},
  });
}

TEST(CheckColor, OneNeighbourWithTwoOrMorePartners) {
  runRows({
      {"A14: F in slot 2 vertical", {{18, 270}, {10, 0}, {17, 0}}, {90}},
      {"A15: F in slot 2 horizontal", {{18, 0}, {10, 90}, {26, 90}}, {kCreated}},
      {"A16: F in the column vertical", {{11, 90}, {12, 0}, {3, 0}}, {kCreated}},
      {"A17: F in the column horizontal", {{27, 0}, {28, 90}, {35, 90}}, {180}},
  });
}

TEST(CheckColor, TwoNeighboursWithTheFirstInTheRowWriteNoLabel) {
  runRows({
      {"0+2, F vertical", {{20, 90}, {18, 0}}, {90}},
      {"0+1, F vertical, S vertical", {{20, 270}, {11, 90}}, {90}},
      {"0+3, F vertical, S horizontal", {{20, 90}, {27, 0}}, kRandom},
      {"0+2, F horizontal", {{20, 0}, {18, 90}}, {kCreated}},
      {"0+1, F horizontal, S vertical", {{20, 180}, {11, 270}}, {kCreated}},
      {"2+3, F horizontal, S horizontal", {{18, 0}, {27, 180}}, {180}},
  });
}

TEST(CheckColor, TwoNeighboursWithTheFirstAboveTestItHorizontal) {
  runRows({
      {"A18: F horizontal, S in the row vertical", {{11, 0}, {18, 90}}, kRandom},
      {"A19: F horizontal, S in the row horizontal", {{11, 180}, {18, 0}}, {180}},
      {"A20: F horizontal, S below", {{11, 0}, {27, 90}}, {180}},
      {"A21: F vertical, S in the row vertical", {{11, 90}, {18, 270}}, kRandom},
      {"A22: F vertical, S in the row horizontal", {{11, 90}, {18, 0}}, {kCreated}},
      {"A23: F vertical, S below vertical", {{11, 270}, {27, 90}}, {kCreated}},
      {"A24: F vertical, S below horizontal", {{11, 90}, {27, 0}}, {180}},
      {"89.9 is not horizontal: A24 where 0 gives A20", {{11, 89.9f}, {27, 0}}, {180}},
  });
}

// The branches no recorded runner output reaches: their debug label and their draws (a random
// turn takes one; a kept turn one more, its replacement colour, the candidate being outside the
// list) are pinned here, as the recorded outputs pin them for every other branch.
TEST(CheckColor, BranchesNoRecordedRunReachesWriteTheirLabelAndDraw) {
  struct Pinned {
    PatternRow row;
    std::string label;
    std::uint64_t draws;
  };
  const Pinned pinned[] = {
      {{"A18: F horizontal, S in the row vertical", {{11, 0}, {18, 90}}, kRandom}, "A18", 1},
      {{"A22: F vertical, S in the row horizontal", {{11, 90}, {18, 0}}, {kCreated}}, "A22", 1},
      {{"A23: F vertical, S below vertical", {{11, 270}, {27, 90}}, {kCreated}}, "A23", 1},
  };
  for (const Pinned& p : pinned) {
    const std::set<float> angles =
        runPattern(p.row, [&](const std::vector<std::string>& lines, std::uint64_t draws) {
          EXPECT_EQ(lines, std::vector<std::string>{p.label}) << p.row.name;
          EXPECT_EQ(draws, p.draws) << p.row.name;
        });
    EXPECT_EQ(angles, p.row.angles) << p.row.name;
  }
}

// The new cell is passed over when F's partners are listed, even if it still names a match:
// the lone neighbour below has no partner (a random turn), where the stale entry above it would
// make a partner in the column and a fixed half turn.
TEST(CheckColor, TheNewCellIsNoPartnerOfItsNeighbour) {
  std::set<float> angles;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    TestBoard b(uniformBoard(5, ".."), {.seed = seed, .held = true, .step = 0.01});
    b.grid().colorNumberInLevel = {0, 1, 2};
    b.put(27, kCandidate, 0);
    b.put(kNew, kCandidate, 90, /*settled=*/false);  // a stale entry in the new cell
    eng::Object* fresh = b.world().instantiate(b.grid().matchObjectList[0], {0, 0, 20}, {});
    b.grid().CheckColor(kNew, kCandidate, fresh);
    angles.insert(fresh->localEuler.get().y);
  }
  EXPECT_EQ(angles, kRandom);
}

TEST(CheckGrid, ReadsOneRecordedAngleEach) {
  TestBoard b(uniformBoard(5, ".."), kRefill);
  b.put(20, 1, 270);
  b.put(11, 1, 0);
  b.put(12, 1, 90);
  EXPECT_TRUE(b.grid().CheckGrid(kNew, {0}, 90, 270, 540));
  EXPECT_FALSE(b.grid().CheckGrid(kNew, {0}, 0, 180, 360));
  EXPECT_FALSE(b.grid().CheckGrid(kNew, {2}, 0, 180, 360)) << "slot 2 is empty";
  EXPECT_TRUE(b.grid().CheckGrid1(kNew, {0, 1}, 0, 180, 360));
  EXPECT_FALSE(b.grid().CheckGrid1(kNew, {0}, 0, 180, 360)) << "no second entry";
  EXPECT_TRUE(b.grid().CheckGridTwice(kNew, {1}, 90, 270, 540, {0}));  // 12, beside 11
  EXPECT_FALSE(b.grid().CheckGridTwice(kNew, {1}, 90, 270, 540, {1})) << "cell 3 holds no match";
  EXPECT_FALSE(b.grid().CheckGridTwice(3, {1}, 90, 270, 540, {0})) << "cell 3 has no row above";
  EXPECT_FALSE(b.grid().CheckGrid(99, {0}, 90, 270, 540)) << "no such cell";
}

}  // namespace
}  // namespace mf::test
