// The rest check: a settled board passes, and each broken invariant is named.
#include "sim/rest_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_board.h"

namespace mf {
namespace {

TEST(RestCheck, ASettledBoardPassesAndEachBreakIsNamed) {
  const struct {
    const char* fault;  // a part of the one line it must give
    std::function<void(test::TestBoard&)> breakIt;
  } cases[] = {
      {"", [](test::TestBoard&) {}},
      // A chain ending after the level was decided keeps the flag: no fault on a decided board.
      {"",
       [](test::TestBoard& g) {
         g.grid().gameEnd = true;
         g.grid().rotatingObject = true;
       }},
      {"cell 3: its match is hidden",
       [](test::TestBoard& g) { g.activeAt(3)->object().setActive(false); }},
      {"cell 4: its match stands off the cell",
       [](test::TestBoard& g) {
         g.activeAt(4)->object().setPosition({50, 0, 50});
       }},
      {"cell 5: not taken", [](test::TestBoard& g) { g.cell(5).isFull = false; }},
      {"cell 6: its active match is not its match",
       [](test::TestBoard& g) { g.cell(6).activeMatch.reset(); }},
      {"cell 7: its match records cell 8",
       [](test::TestBoard& g) { g.activeAt(7)->gridNumber = 8; }},
      {"cell 2: its match is locked", [](test::TestBoard& g) { g.activeAt(2)->controlOn = true; }},
      {"rotatingObject is set", [](test::TestBoard& g) { g.grid().rotatingObject = true; }},
      {"activeDownCount is 2", [](test::TestBoard& g) { g.grid().activeDownCount = 2; }},
      {"the move label shows", [](test::TestBoard& g) { g.grid().moveCount = 7; }},
      {"matches listed for",
       [](test::TestBoard& g) { g.grid().sceneMatchList.push_back(g.grid().sceneMatchList[0]); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    test::TestBoard g(test::stillTwoRowLevel());
    g.start();
    ASSERT_TRUE(g.settle());
    c.breakIt(g);
    const std::vector<std::string> faults = sim::restFaults(g.grid());
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    bool named = false;
    for (const std::string& f : faults) named = named || f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << (faults.empty() ? "no fault" : faults.front());
  }
}

}  // namespace
}  // namespace mf
