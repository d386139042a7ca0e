// The board's width. Every board is rows of this many cells, numbered row by row from the top
// left: cell g stands in row g / kBoardColumns, column g % kBoardColumns.
#pragma once

namespace mf {

constexpr int kBoardColumns = 8;

}  // namespace mf
