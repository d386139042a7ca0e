// The level fixture's former name, kept for the one test not yet moved to the board fixture.
#pragma once

#include "support/test_board.h"

namespace mf::test {

using TestGame = TestBoard;

}  // namespace mf::test
