// The rules of a settled board on tiny hand-made boards: readiness, the group a burn reaches,
// the contact listing's burn direction and the move test's bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/rules.h"
#include "support/test_board.h"

namespace mf {
namespace {

rules::Board board(const std::vector<std::string>& rows) {
  return rules::boardOf(static_cast<int>(rows.size()), test::parseBoard(rows));
}

// Two rows of fillers (colours 1 and 2, vertical, none touching one of its colour) with the
// first cells of the top row written over.
rules::Board quiet(const std::string& start) {
  std::string top = start;
  const char* fill[] = {"1v", "2v"};
  for (int c = static_cast<int>(start.size() + 1) / 3; c < 8; ++c)
    top += std::string(top.empty() ? "" : " ") + fill[c % 2];
  return board({top, "2v 1v 2v 1v 2v 1v 2v 1v"});
}

TEST(Rules, ReadinessAndGroupsAlongARow) {
  struct Case {
    const char* start;  // the first cells of the top row
    int cell;
    bool ready;
    std::vector<int> group;  // in the order the fire arrives
  };
  const Case cases[] = {
      // Three horizontal in a row: a chain of three, ready from either end or the middle.
      {"0h 0h 0h", 0, true, {0, 1, 2}},
      {"0h 0h 0h", 1, true, {1, 2, 0}},
      // Two only: touching, not ready.
      {"0h 0h", 0, false, {0, 1}},
      // A vertical in the middle still meets both ends pointing at it.
      {"0h 0v 0h", 0, true, {0, 1, 2}},
      // Vertical side by side never touch.
      {"0v 0v 0v", 1, false, {1}},
      // Another colour breaks the chain.
      {"0h 3h 0h", 0, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " cell " + std::to_string(c.cell));
    const rules::Board b = quiet(c.start);
    EXPECT_EQ(rules::readyToBurn(b, c.cell), c.ready);
    EXPECT_EQ(rules::burnGroup(b, c.cell), c.group);
  }
}

TEST(Rules, OneContactIsReadyOnlyWhenThatContactTouchesAnother) {
  // 0 -- 1 -- (9 below 1): cell 0 has one contact (1), which also touches 9.
  rules::Board b = board({"0h 0h 1v 2v 1v 2v 1v 2v", "2v 0v 2v 1v 2v 1v 2v 1v"});
  EXPECT_EQ(rules::contactList(b, 0), std::vector<int>{1});
  EXPECT_TRUE(rules::readyToBurn(b, 0));
  EXPECT_EQ(rules::burnGroup(b, 0), (std::vector<int>{0, 1, 9}));
  // A burning neighbour no longer counts.
  b.at(9).state = rules::State::Burning;
  EXPECT_FALSE(rules::readyToBurn(b, 0));
  EXPECT_EQ(rules::burnGroup(b, 0), (std::vector<int>{0, 1}));
  // An empty cell meets no ray.
  b.at(9).state = rules::State::Empty;
  EXPECT_FALSE(rules::contactOf(b, 1, 3));
}

TEST(Rules, EndingDirectionFollowsTheLastCountingContact) {
  int dir = -1;
  // Cell 1 horizontal between two: its end point 0 faces right (cell 2), end 1 faces left.
  rules::contactList(quiet("0h 0h 0h"), 1, &dir);
  EXPECT_EQ(dir, 0);
  // Only the right-hand contact, through end point 0: direction 1.
  dir = -1;
  rules::contactList(quiet("3h 0h 0h"), 1, &dir);
  EXPECT_EQ(dir, 1);
  // Nothing counts: left alone.
  dir = 7;
  rules::contactList(quiet("3h 0h 3h"), 1, &dir);
  EXPECT_EQ(dir, 7);
}

TEST(Rules, MoveTestCountsColoursWithItsBounds) {
  struct Case {
    std::vector<std::string> rows;
    int cell;
    bool passes;
  };
  const std::string q1 = "1v 2v 1v 2v 1v 2v 1v 2v", q2 = "2v 1v 2v 1v 2v 1v 2v 1v";
  const Case cases[] = {
      // Two same-coloured row neighbours: passes (orientation plays no part).
      {{"1v 0h 0v 0H 1v 2v 1v 2v", q2, q1}, 2, true},
      // First row: the cell below is never counted, so right + below is not enough.
      {{"1v 0h 0v 2v 1v 2v 1v 2v", q2, q1}, 1, false},
      {{"1v 0h 0v 2v 1v 2v 1v 2v", "2v 0v 2v 1v 2v 1v 2v 1v", q1}, 1, false},
      // Last row: the cell on the left is never counted.
      {{q1, q2, "1v 0h 0v 2v 1v 2v 1v 2v"}, 18, false},
      {{q1, "2v 1v 0v 1v 2v 1v 2v 1v", "1v 0h 0v 2v 1v 2v 1v 2v"}, 18, false},
      // Above and below: counts while the next cell number holds a match.
      {{"1v 2v 0v 2v 1v 2v 1v 2v", "2v 1v 0v 1v 2v 1v 2v 1v", "1v 2v 0v 2v 1v 2v 1v 2v"}, 10, true},
  };
  for (const Case& c : cases) {
    rules::Board b = board(c.rows);
    EXPECT_EQ(rules::passesMoveTest(b, c.cell), c.passes) << c.rows[0] << " / cell " << c.cell;
  }
  rules::Board b = board(cases[5].rows);
  b.at(11).state = rules::State::Empty;
  EXPECT_FALSE(rules::passesMoveTest(b, 10)) << "column pair without a match at n + 1";
}

}  // namespace
}  // namespace mf
