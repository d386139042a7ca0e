// Level boards for whole-level tests: fillers that never touch a match of their own colour,
// with the cells a test cares about written over them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace mf::test {

// `rows` rows of vertical fillers in colours 1 and 2 like a chequerboard (no two of a colour
// touch), with `cells` (cell number -> token such as "0h") written over them.
inline std::vector<std::string> quietBoard(int rows, const std::map<int, std::string>& cells) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      int g = r * 8 + c;
      auto it = cells.find(g);
      std::string token = it != cells.end() ? it->second : std::to_string(1 + (r + c) % 2) + "v";
      row += (c ? " " : "") + token;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace mf::test
