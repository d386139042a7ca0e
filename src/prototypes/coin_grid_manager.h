// A stand-alone grid of coins that removes a coin together with its same-coloured close
// neighbours once five or more of them stand together.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class CoinGridManager : public eng::Component {
 public:
  std::vector<eng::Prefab> coinPrefabs;  // objects tagged "Coin" with a coloured renderer
  int rows = 5;
  int columns = 6;
  float distanceBetweenCoins = 1;

  void start() override;
  void update() override;
};

}  // namespace mf
