// The coin grid: a fresh grid removes nothing; a coin and its same-coloured close neighbours
// go once five or more stand together, with exact colours and approximate alignment.
#include <gtest/gtest.h>

#include "prototypes/coin_grid_manager.h"
#include "support/test_board.h"

namespace mf {
namespace {

// Checks which coins a grid removes by counting the objects tagged Coin after a few frames. Two
// tests let the grid fill itself from the templates built here, while the table test gives it none
// and lays the coins out by hand. In all of them the grid's fields are set before the world is
// woken.
eng::Prefab coinOf(eng::Color c) {
  eng::Prefab p;
  p.name = "Coin";
  p.build = [c](eng::World& w) {
    eng::Object* o = w.createObject("Coin");
    o->tag = "Coin";
    // Each built coin gets a material of its own, so two gold coins can match only through equal
    // colour values, not through a shared material.
    o->addComponent<eng::Renderer>()->materials = {eng::makeMaterial("coin", c)};
    return o;
  };
  return p;
}

constexpr eng::Color kGold{1, 0.8f, 0.1f, 1};
constexpr eng::Color kSilver{0.7f, 0.7f, 0.75f, 1};

int coins(eng::World& w) {
  return static_cast<int>(w.findWithTag("Coin").size());
}

TEST(CoinGridManager, AFreshGridRemovesNothing) {
  test::TestBoard b{{}, test::kHeld};
  auto* grid = b.world().createObject("CoinGrid")->addComponent<CoinGridManager>();
  grid->coinPrefabs = {coinOf(kGold)};  // one colour: every neighbour matches
  b.world().awakeNew();
  b.frames(5);
  EXPECT_EQ(coins(b.world()), 30);  // 5 rows of 6, exactly one unit apart
  const auto all = b.world().findWithTag("Coin");
  EXPECT_EQ(all.front()->position(), (eng::Vec3{0, 0, 0}));
  // Six columns give x from 0 to 5 and five rows give y from 0 to 4, which puts the last coin
  // listed in the far corner.
  EXPECT_EQ(all.back()->position(), (eng::Vec3{5, 4, 0}));
}

TEST(CoinGridManager, TemplatesAreDrawnFromTheSharedGenerator) {
  test::TestBoard b{{}, test::kHeld};
  auto* grid = b.world().createObject("CoinGrid")->addComponent<CoinGridManager>();
  grid->coinPrefabs = {coinOf(kGold), coinOf(kSilver)};
  grid->rows = 2;
  grid->columns = 3;
  b.world().awakeNew();
  b.frames(1);
  // Two rows of three columns make six coins at one draw each, so this also pins how far the grid
  // advances the shared random sequence.
  EXPECT_EQ(b.s.random.draws(), 6u);
  EXPECT_EQ(coins(b.world()), 6);
}

struct Placed {
  eng::Vec3 at;
  eng::Color color;
};

TEST(CoinGridManager, RemovalRule) {
  const float d = 1;
  struct Case {
    const char* what;
    std::vector<Placed> coins;
    int left;
  } cases[] = {
      {"a cross of five closer than the spacing goes",
       {{{0, 0, 0}, kGold},
        {{0.5f, 0, 0}, kGold},
        {{-0.5f, 0, 0}, kGold},
        {{0, 0.5f, 0}, kGold},
        {{0, -0.5f, 0}, kGold}},
       0},
      {"four are not enough",
       {{{0, 0, 0}, kGold}, {{0.5f, 0, 0}, kGold}, {{-0.5f, 0, 0}, kGold}, {{0, 0.5f, 0}, kGold}},
       4},
      {"exactly the spacing apart is not close",
       {{{0, 0, 0}, kGold},
        {{1, 0, 0}, kGold},
        {{-1, 0, 0}, kGold},
        {{0, 1, 0}, kGold},
        {{0, -1, 0}, kGold}},
       5},
      {"a colour off in the last digit does not match",
       {{{0, 0, 0}, kGold},
        {{0.5f, 0, 0}, kGold},
        {{-0.5f, 0, 0}, kGold},
        {{0, 0.5f, 0}, kGold},
        {{0, -0.5f, 0}, {1, 0.8f, 0.1f, 0.9999999f}}},
       5},
      {"alignment tolerates rounding",
       {{{0, 0, 0}, kGold},
        {{0.5f, 1e-7f, 0}, kGold},
        {{-0.5f, 0, 0}, kGold},
        {{1e-7f, 0.5f, 0}, kGold},
        {{0, -0.5f, 0}, kGold}},
       0},
      {"diagonal coins are not neighbours",
       {{{0, 0, 0}, kGold},
        {{0.5f, 0.5f, 0}, kGold},
        {{-0.5f, 0.5f, 0}, kGold},
        {{0.5f, -0.5f, 0}, kGold},
        {{-0.5f, -0.5f, 0}, kGold}},
       5},
      {"a row of five within reach of its middle coin goes",
       {{{0, 0, 0}, kGold},
        {{0.3f, 0, 0}, kGold},
        {{0.6f, 0, 0}, kGold},
        {{-0.3f, 0, 0}, kGold},
        {{-0.6f, 0, 0}, kGold},
        {{5, 5, 0}, kSilver}},
       1},
  };
  // The diagonal coins lie about 0.71 from the centre, inside the spacing of 1, so only the
  // alignment rule can spare them. In the row of five the end coins are 1.2 apart and out of each
  // other's reach; the middle coin, at most 0.6 from the others, is the one that gathers all five,
  // and the distant silver coin is the 1 left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each case keeps the survivors of one layout out of the next count.
    test::TestBoard b({}, test::kHeld);
    auto* grid = b.world().createObject("CoinGrid")->addComponent<CoinGridManager>();
    grid->distanceBetweenCoins = d;  // no templates: the grid itself adds no coins
    for (const auto& p : c.coins) b.world().instantiate(coinOf(p.color), p.at, {});
    b.world().awakeNew();
    b.frames(2);
    EXPECT_EQ(coins(b.world()), c.left);
  }
}

}  // namespace
}  // namespace mf
