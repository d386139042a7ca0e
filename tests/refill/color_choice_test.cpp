// The colour of a new match: ChangeColor along the level's colour list, GetMat from the settled
// neighbours, MaterialID, and the shift by the match below (above in the bottom row).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/test_board.h"

namespace mf::test {
namespace {

// Held boards stepped by 0.01 s, the refill's own time grid.
const BoardOptions kRefill{.held = true, .step = 0.01};

struct ChangeRow {
  const char* name;
  std::vector<int> colours;  // colorNumberInLevel
  int input;
  int expected;
};

TEST(ChangeColor, FollowsTheListAndWrapsToTheSecondEntry) {
  const ChangeRow rows[] = {
      {"0123: 0", {0, 1, 2, 3}, 0, 1},
      {"0123: 1", {0, 1, 2, 3}, 1, 2},
      {"0123: 2", {0, 1, 2, 3}, 2, 3},
      {"0123: last", {0, 1, 2, 3}, 3, 1},
      {"203: first", {2, 0, 3}, 2, 0},
      {"203: middle", {2, 0, 3}, 0, 3},
      {"203: last", {2, 0, 3}, 3, 0},
      {"two: first", {4, 1}, 4, 1},
      {"two: second maps to itself", {4, 1}, 1, 1},
      {"one colour: its own follower", {5}, 5, 5},
  };
  for (const ChangeRow& r : rows) {
    TestBoard b(uniformBoard(2, ".."), kRefill);
    b.grid().colorNumberInLevel = r.colours;
    const auto before = b.s.random.draws();
    EXPECT_EQ(b.grid().ChangeColor(r.input), r.expected) << r.name;
    EXPECT_EQ(b.s.random.draws(), before) << r.name << ": a colour of the list draws nothing";
  }
}

TEST(ChangeColor, ColourOutsideTheListIsAnyListColourWithOneDraw) {
  TestBoard b(uniformBoard(2, ".."), kRefill);
  b.grid().colorNumberInLevel = {0, 1, 2, 3};
  std::map<int, int> seen;
  for (int i = 0; i < 400; ++i) {
    const auto before = b.s.random.draws();
    ++seen[b.grid().ChangeColor(7)];
    EXPECT_EQ(b.s.random.draws(), before + 1);
  }
  ASSERT_EQ(seen.size(), 4u);
  for (auto [colour, count] : seen) {
    EXPECT_TRUE(colour >= 0 && colour <= 3);
    EXPECT_GT(count, 60) << "colour " << colour;
  }
  // With only one colour in play every outside colour becomes that one.
  b.grid().colorNumberInLevel = {2};
  EXPECT_EQ(b.grid().ChangeColor(0), 2);
}

TEST(ControlColorList, TellsWhetherTheColourIsInPlay) {
  TestBoard b(uniformBoard(2, ".."), kRefill);
  b.grid().colorNumberInLevel = {2, 0, 3};
  EXPECT_TRUE(b.grid().ControlColorList(0));
  EXPECT_TRUE(b.grid().ControlColorList(3));
  EXPECT_FALSE(b.grid().ControlColorList(1));
  b.grid().colorNumberInLevel.clear();
  EXPECT_FALSE(b.grid().ControlColorList(0));
}

TEST(MaterialID, FirstOccurrenceByIdentity) {
  TestBoard b(uniformBoard(2, ".."), kRefill);
  auto shared = eng::makeMaterial("Shared", {});
  b.grid().matList[2] = shared;
  b.grid().matList[5] = shared;
  EXPECT_EQ(b.grid().MaterialID(shared), 2);
  EXPECT_EQ(b.grid().MaterialID(b.grid().matList[4]), 4);
  // Same name and colour, another material: not in the list.
  EXPECT_EQ(b.grid().MaterialID(eng::makeMaterial("Shared", {})), -1);
  EXPECT_EQ(b.grid().MaterialID(nullptr), -1);
}

// Counts the colour numbers GetMat yields for cell g over many seeds.
std::map<int, int> getMatOver(TestBoard& b, int g, int seeds) {
  std::map<int, int> seen;
  for (int s = 1; s <= seeds; ++s) {
    b.s.random.seed(static_cast<std::uint32_t>(s));
    ++seen[b.grid().MaterialID(b.grid().GetMat(&b.cell(g)))];
  }
  return seen;
}

// Cell 9 of a three-row board: its ray neighbours are 1 (+z), 17 (-z), 10 (+x) and 8 (-x).
TEST(GetMat, EmptyOrDroppingNeighboursFallBackToARandomLevelColour) {
  struct Row {
    const char* name;
    bool dropping;  // neighbours hold matches that are still dropping in
  };
  for (const Row r : {Row{"empty neighbours", false}, Row{"dropping neighbours", true}}) {
    TestBoard b(uniformBoard(3, ".."), kRefill);
    b.grid().maxColorCount = 3;
    if (r.dropping)
      for (int g : {1, 17, 10, 8}) b.put(g, 5, 0, /*settled=*/false);
    auto seen = getMatOver(b, 9, 300);
    EXPECT_EQ(seen.size(), 3u) << r.name;
    for (auto [colour, count] : seen) {
      EXPECT_TRUE(colour >= 0 && colour < 3) << r.name << " gave " << colour;
      EXPECT_GT(count, 60) << r.name;
    }
  }
}

TEST(GetMat, EachDistinctNeighbourColourIsEquallyLikely) {
  TestBoard b(uniformBoard(3, ".."), kRefill);
  b.put(1, 1);
  b.put(17, 1);
  b.put(10, 1);
  b.put(8, 4);
  b.put(0, 3);   // diagonal: no ray reaches it
  b.put(11, 2);  // two cells away along +x, behind cell 10
  auto seen = getMatOver(b, 9, 400);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_GT(seen[1], 150);
  EXPECT_GT(seen[4], 150);
}

TEST(GetMat, OnlySettledNeighboursCount) {
  TestBoard b(uniformBoard(3, ".."), kRefill);
  b.put(1, 4);
  b.put(17, 2, 0, /*settled=*/false);  // still dropping
  Match* burning = b.put(10, 2);
  b.cell(10).activeMatch = nullptr;  // burning: no longer the cell's settled match
  b.grid().sceneMatchList.pop_back();
  (void)burning;
  b.put(9, 5);  // the cell's own collider holds the ray origin: never counted
  auto seen = getMatOver(b, 9, 50);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.begin()->first, 4);
}

// The colour choice with four colours in play (K = 4).
struct ChooseRow {
  const char* name;
  int rows;
  int g;
  struct Put {
    int cell, colour;
    bool settled;
  };
  std::vector<Put> puts;
  std::set<int> expected;  // colours that come out; two of them about half each
};

TEST(ChooseColor, ShiftsByTheMatchBelowOrAboveIt) {
  const ChooseRow rows[] = {
      // Cell 1: neighbours 9 (below, -z), 2 and 0; above it nothing.
      {"below colour 0: ChangeColor(0) or ChangeColor(1) whatever the neighbours",
       3,
       1,
       {{2, 3, true}, {0, 3, true}, {9, 0, false}},
       {1, 2}},
      {"below colour 3: ChangeColor of the starting colour",
       3,
       1,
       {{2, 2, true}, {0, 2, true}, {9, 3, false}},
       {3}},
      {"below colour 2 (b + 1 = K - 1): ChangeColor of the starting colour",
       3,
       1,
       {{2, 0, true}, {0, 0, true}, {9, 2, true}},
       {1, 3}},
      // Cell 9 of two rows: bottom row, above it cell 1.
      {"bottom row, empty cell above: the starting colour stays",
       2,
       9,
       {{8, 2, true}, {10, 2, true}},
       {2}},
      {"bottom row, above colour 0: ChangeColor(0)", 2, 9, {{8, 3, true}, {1, 0, false}}, {1}},
      {"bottom row, above colour 2: ChangeColor of the starting colour",
       2,
       9,
       {{8, 1, true}, {10, 1, true}, {1, 2, false}},
       {2}},
  };
  for (const ChooseRow& r : rows) {
    std::map<int, int> seen;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      TestBoard b(uniformBoard(r.rows, ".."), {.seed = seed, .held = true, .step = 0.01});
      b.grid().colorNumberInLevel = {0, 1, 2, 3};
      b.grid().maxColorCount = 4;
      for (const auto& p : r.puts) b.put(p.cell, p.colour, 0, p.settled);
      ++seen[b.grid().ChooseColor(r.g)];
    }
    std::set<int> keys;
    for (auto [c, n] : seen) keys.insert(c);
    EXPECT_EQ(keys, r.expected) << r.name;
    if (r.expected.size() == 2) {
      for (auto [c, n] : seen) EXPECT_GT(n, 100) << r.name << ": colour " << c;
    }
  }
}

}  // namespace
}  // namespace mf::test
