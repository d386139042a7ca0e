// One hidden window shared by the front-end tests: opening a GL context per test would dominate
// the run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/app.h"
#include "frontend/app_options.h"

namespace fe::test {

inline App& sharedWindow() {
  static std::unique_ptr<App> a = [] {
    auto p = std::make_unique<App>(hiddenWindowOptions());
    std::string err;
    if (!p->open(err)) ADD_FAILURE() << err;
    return p;
  }();
  return *a;
}

}  // namespace fe::test
