// The runtime missions of a level scene: moves, colours in play and colour goals.
#pragma once

#include <vector>

namespace mf {

struct MatchGoals {
  int colorNumber = 0;
  int goal = 0;
};

struct MatchMission {
  std::vector<MatchGoals> matchGoals;
  int moveCount = 0;
  int colorCount = 0;
  bool donat = false;  // carried with the mission; nothing reads it
};

}  // namespace mf
