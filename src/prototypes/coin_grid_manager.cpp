// The coin grid: random coins on a regular grid, and the per-frame removal of close groups.
#include "prototypes/coin_grid_manager.h"

#include <cmath>

namespace mf {

void CoinGridManager::start() {
  eng::Random* random = world().services().random;
  if (coinPrefabs.empty()) return;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int pick = random->range(0, static_cast<int>(coinPrefabs.size()));
      world().instantiate(coinPrefabs[static_cast<std::size_t>(pick)],
                          {distanceBetweenCoins * static_cast<float>(c),
                           distanceBetweenCoins * static_cast<float>(r), 0},
                          eng::Vec3{});
    }
}

void CoinGridManager::update() {
  struct Coin {
    eng::Object* object;
    eng::Vec3 position;
    eng::Color color;
    bool colored;
  };
  // A snapshot: coins removed in this pass still count for the coins examined after them,
  // since removal only takes effect at the end of the frame.
  std::vector<Coin> coins;
  for (eng::Object* o : world().findWithTag("Coin")) {
    auto* r = o->getComponent<eng::Renderer>();
    bool colored = r && !r->materials.empty() && r->materials[0];
    coins.push_back({o, o->position(), colored ? r->materials[0]->color : eng::Color{}, colored});
  }
  std::vector<eng::Object*> gathered;
  for (const Coin& a : coins) {
    gathered.clear();
    for (const Coin& b : coins) {
      const bool sameRow = std::fabs(a.position.x - b.position.x) < distanceBetweenCoins &&
                           eng::approxEqual(a.position.y, b.position.y);
      const bool sameColumn = std::fabs(a.position.y - b.position.y) < distanceBetweenCoins &&
                              eng::approxEqual(a.position.x, b.position.x);
      if ((sameRow || sameColumn) && a.colored && b.colored && a.color == b.color)
        gathered.push_back(b.object);
    }
    if (gathered.size() >= 5) {
      for (eng::Object* o : gathered) world().destroy(o);
      world().destroy(a.object);
    }
  }
}

}  // namespace mf
