// The board's shape. Every board is rows of kBoardColumns cells, numbered row by row from the
// top left: cell g stands in row g / kBoardColumns, column g % kBoardColumns. Neighbouring
// cells stand kCellSpacing apart (row 0 at the highest z).
#pragma once

namespace mf {

constexpr int kBoardColumns = 8;
constexpr double kCellSpacingExact = 2.4;  // positions are worked out from this, then rounded
constexpr float kCellSpacing = static_cast<float>(kCellSpacingExact);

}  // namespace mf
