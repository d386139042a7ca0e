// A bare world with recording services for the screen-fitting and advert component tests.
#pragma once

#include <memory>

#include "engine/world.h"
#include "support/test_game.h"

namespace mf::test {

struct BareWorld {
  BareWorld() : world(std::make_unique<eng::World>(s.services())) {}
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0 / 60.0);
  }
  eng::Object* canvas() {
    eng::Object* c = world->createObject("Canvas");
    c->addComponent<eng::Canvas>();
    return c;
  }
  TestServices s;
  std::unique_ptr<eng::World> world;
};

}  // namespace mf::test
