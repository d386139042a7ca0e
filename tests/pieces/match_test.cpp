// The match piece: which neighbours touch, the contact listing, readiness, indicators, colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/match_template.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

std::string angleName(float a) {
  return std::to_string(static_cast<int>(a));
}

bool horizontal(float a) {
  return a == 0 || a == 180;
}

// Every pair of template copies in a cell and a nearby cell, at every quarter-turn angle of
// each: they touch exactly when one's end points at the other (row neighbours when one of
// them is horizontal, column neighbours when one is vertical), end to end when collinear and
// end to middle when perpendicular; parallel side by side, two cells apart or diagonal never.
TEST(MatchContacts, NeighbourPairsAtEveryAngle) {
  struct Offset {
    const char* name;
    int delta;
  };
  const Offset offsets[] = {{"right", 1},      {"below", 8},    {"two right", 2},
                            {"two below", 16}, {"diagonal", 9}, {"anti-diagonal", 7}};
  const float angles[] = {0, 90, 180, 270};
  const int a = 9;  // row 1, column 1 of a four-row board: room on every side
  for (const Offset& off : offsets) {
    for (float angleA : angles) {
      for (float angleB : angles) {
        SCOPED_TRACE(std::string(off.name) + " A=" + angleName(angleA) + " B=" + angleName(angleB));
        TestBoard board(uniformBoard(4, ".."), kHeld);
        Match* ma = board.put(a, 0, angleA);
        Match* mb = board.put(a + off.delta, 0, angleB);
        bool touch = (off.delta == 1 && (horizontal(angleA) || horizontal(angleB))) ||
                     (off.delta == 8 && (!horizontal(angleA) || !horizontal(angleB)));
        std::vector<Match*> none;
        EXPECT_EQ(ma->MatchHitList(), touch ? std::vector<Match*>{mb} : none);
        EXPECT_EQ(mb->MatchHitList(), touch ? std::vector<Match*>{ma} : none);
        if (!touch) continue;
        // The kind of contact: which point of each meets the other.
        bool parallel = horizontal(angleA) == horizontal(angleB);
        for (Match* from : {ma, mb}) {
          Match* to = from == ma ? mb : ma;
          for (int i = 0; i < 4; ++i) {
            MatchPoint* q = from->ContactRay(i);
            if (!q || q->mainMatch.get() != to) continue;
            bool fromEnd = i < 2, toEnd = q->pointNumber < 2;
            if (parallel)
              EXPECT_TRUE(fromEnd && toEnd) << "collinear matches meet end to end";
            else
              EXPECT_NE(fromEnd, toEnd) << "perpendicular matches meet end to middle";
          }
        }
      }
    }
  }
}

TEST(MatchContacts, ParallelMeansEqualOrHalfTurnApart) {
  struct Case {
    float a, b;
    bool parallel;
  };
  const Case cases[] = {{90, 270, true},  {270, 90, true}, {0, 180, true},
                        {180, 0, true},   {0, 0, true},    {0, 90, false},
                        {90, 180, false}, {270, 0, false}, {180, 270, false}};
  TestBoard board(uniformBoard(4, ".."), kHeld);
  for (const Case& c : cases) {
    Match* a = board.putAt({0, 0, 40}, 0, c.a);
    Match* b = board.putAt({0, 0, 60}, 0, c.b);
    EXPECT_EQ(a->DirectionControl(*b), c.parallel) << c.a << " vs " << c.b;
  }
}

// A parallel same-coloured match counts through an end point but not through a centre point.
// Side by side on the grid they never meet, so the second pair stands closer than a cell.
TEST(MatchContacts, ParallelCountsAtEndsOnly) {
  TestBoard board(uniformBoard(4, ".."), kHeld);
  Match* a = board.putAt({0, 0, 0}, 0, 0);
  Match* endOn = board.putAt({2.4f, 0, 0}, 0, 180);
  EXPECT_EQ(a->MatchHitList(), std::vector<Match*>{endOn});

  TestBoard side(uniformBoard(4, ".."), kHeld);
  Match* c = side.putAt({0, 0, 0}, 0, 0);
  Match* d = side.putAt({0, 0, -1.4f}, 0, 180);
  ASSERT_NE(c->ContactRay(3), nullptr) << "the centre ray reaches the close parallel match";
  EXPECT_EQ(c->ContactRay(3)->mainMatch.get(), d);
  EXPECT_TRUE(c->MatchHitList().empty());
  EXPECT_TRUE(d->MatchHitList().empty());
}

TEST(MatchContacts, BurningDonatAndOtherColoursNeverCountTurningDoes) {
  struct Case {
    const char* name;
    void (*setup)(Match&);
    bool counts;
  };
  const Case cases[] = {
      {"plain", [](Match&) {}, true},
      {"burning", [](Match& m) { m.burn = true; }, false},
      {"donat", [](Match& m) { m.donat = true; }, false},
      {"other colour", [](Match& m) { m.colorNumber = 2; }, false},
      {"turning", [](Match& m) { m.rotating = true; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board({".. .. .. .. .. .. .. ..",   //
                     ".. 0h 0v .. .. .. .. .."},  // 9's end meets 10's middle
                    kHeld);
    Match* a = board.activeAt(9);
    Match* b = board.activeAt(10);
    c.setup(*b);
    EXPECT_EQ(a->MatchHitList().size(), c.counts ? 1u : 0u);
  }
}

TEST(MatchReady, ByOwnContactsOrThroughTheOnlyNeighbour) {
  {
    SCOPED_TRACE("three in a row: the end one is ready through the middle one");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v 0h .. .. .. .."},
                    kHeld);
    EXPECT_TRUE(board.activeAt(9)->MinimumCountControl());
  }
  {
    SCOPED_TRACE("a pair: the neighbour touches only this match");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v .. .. .. .. .."},
                    kHeld);
    EXPECT_FALSE(board.activeAt(9)->MinimumCountControl());
    EXPECT_FALSE(board.activeAt(10)->MinimumCountControl());
  }
  {
    SCOPED_TRACE("no contact");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0v 0v .. .. .. .. .."},
                    kHeld);
    EXPECT_FALSE(board.activeAt(9)->MinimumCountControl());
  }
  {
    SCOPED_TRACE("a middle match with two contacts is ready by itself");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v 0h .. .. .. .."},
                    kHeld);
    EXPECT_TRUE(board.activeAt(10)->MinimumCountControl());
  }
  {
    SCOPED_TRACE("two rays meeting the same neighbour list it twice and make the match ready");
    TestBoard board({".. .. .. .. .. .. .. ..",  //
                     ".. 0h 0v .. .. .. .. .."},
                    kHeld);
    Match* x = board.activeAt(9);
    Match* y = board.activeAt(10);
    // Turn x's centre point 2 to look along +x beside end point 0.
    eng::Object& p2 = x->matchPointList[2]->object();
    p2.localPosition = {kMatchEndOffset, 0, 0.1f};
    p2.localEuler = {0, 90, 0};
    EXPECT_EQ(x->MatchHitList(), (std::vector<Match*>{y, y}));
    EXPECT_TRUE(x->MinimumCountControl());
  }
}

TEST(MatchReady, EndingDirectionFollowsTheLastCountingContact) {
  struct Case {
    const char* name;
    float angle;
    std::vector<std::pair<int, float>> neighbours;  // cell, angle
    int expected;
  };
  const Case cases[] = {
      {"only end point 0 (facing +x)", 0, {{10, 90}}, 1},
      {"only end point 1 (turned half way)", 180, {{10, 90}}, 0},
      {"both ends", 0, {{8, 90}, {10, 90}}, 0},
      {"a centre point", 90, {{10, 0}}, 0},
      {"end 0 then a centre point", 0, {{10, 90}, {17, 90}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board(uniformBoard(4, ".."), kHeld);
    Match* x = board.put(9, 0, c.angle);
    for (auto [g, a] : c.neighbours) board.put(g, 0, a);
    x->endingDirection = 7;
    x->MatchHitList();
    EXPECT_EQ(x->endingDirection, c.expected);
  }
}

// Indicators show beside a centre point that meets a perpendicular, still, same-coloured match.
TEST(MatchIndicators, ShowOnlyForStillPerpendicularSameColour) {
  struct Case {
    const char* name;
    float neighbourAngle;
    int neighbourColour;
    bool neighbourTurning;
    bool selfTurning;
    bool shown;
  };
  const Case cases[] = {
      {"perpendicular", 0, 0, false, false, true},
      {"other colour", 0, 1, false, false, false},
      {"neighbour turning", 0, 0, true, false, false},
      {"self turning hides all", 0, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board(uniformBoard(4, ".."), kHeld);
    Match* x = board.put(9, 0, 90);  // centre points look along the row
    Match* right = board.put(10, c.neighbourColour, c.neighbourAngle);
    right->rotating = c.neighbourTurning;
    x->rotating = c.selfTurning;
    x->update();
    // Which centre point faces +x depends on the turn; exactly one side can show.
    int shown = static_cast<int>(x->IndicatorShown(2)) + static_cast<int>(x->IndicatorShown(3));
    EXPECT_EQ(shown, c.shown ? 1 : 0);
  }
}

TEST(MatchIndicators, KeptWithoutRaysUntilSomethingNearChanges) {
  TestBoard board({".. .. .. .. .. .. .. ..",  //
                   ".. 0v 0h .. .. .. 0h .."},
                  kHeld);
  Match* x = board.activeAt(9);
  Match* right = board.activeAt(10);
  Match* far = board.activeAt(14);
  board.frames(2);
  // rays: how many of x's two centre rays are cast again (only the side that saw a change).
  auto shownAfterUpdate = [&](const char* what, bool want, int rays) {
    SCOPED_TRACE(what);
    const std::int64_t before = board.world().raycastCount();
    x->update();
    EXPECT_EQ(board.world().raycastCount() - before, rays);
    EXPECT_EQ(static_cast<int>(x->IndicatorShown(2)) + static_cast<int>(x->IndicatorShown(3)),
              want ? 1 : 0);
  };
  shownAfterUpdate("idle", true, 0);
  far->object().localEuler = {0, 90, 0};
  far->colorNumber = 2;
  shownAfterUpdate("a change out of reach", true, 0);
  right->colorNumber = 1;
  shownAfterUpdate("neighbour recoloured", false, 0);
  right->colorNumber = 0;
  right->rotating = true;
  shownAfterUpdate("neighbour turning", false, 0);
  right->rotating = false;
  right->object().localEuler = {0, 90, 0};
  shownAfterUpdate("neighbour turned parallel", false, 1);
  right->object().localEuler = {0, 180, 0};
  shownAfterUpdate("neighbour turned across again", true, 1);
  right->object().setActive(false);
  shownAfterUpdate("neighbour hidden", false, 1);
  right->object().setActive(true);
  x->object().localEuler = {0, 270, 0};
  shownAfterUpdate("self turned a half turn", true, 2);
  x->colorNumber = 1;
  shownAfterUpdate("self recoloured", false, 0);
}

TEST(MatchColour, BodyTakesFrontAndSideIndicatorsTakeSideTwice) {
  TestBoard board({".. 0h .. .. .. .. .. .."}, kHeld);
  Match* m = board.activeAt(1);
  auto side = eng::makeMaterial("Side_3", {});
  auto front = eng::makeMaterial("Front_3", {});
  m->SetColor(3, side, front);
  EXPECT_EQ(m->colorNumber, 3);
  ASSERT_EQ(m->rend->materials.size(), 2u);
  EXPECT_EQ(m->rend->materials[0], front);
  EXPECT_EQ(m->rend->materials[1], side);
  for (int i = 2; i <= 3; ++i) {
    auto& mats = m->centerRendList[static_cast<std::size_t>(i)]->materials;
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0], side);
    EXPECT_EQ(mats[1], side);
  }
  // The body's own slot-0 instance must not leak into the indicators.
  m->rend->material()->color = {0, 0, 0, 1};
  EXPECT_EQ(m->centerRendList[2]->materials[0], side);
}

}  // namespace
}  // namespace mf::test
