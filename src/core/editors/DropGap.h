#pragma once

namespace tw {

// The gap of a list that a drop at height `y` (measured from the top of the first row) falls
// into: y divided by the row height, rounded to the nearest whole number, a half to the even
// neighbour. Gap 0 lies before the first row; a drop above the first row counts as gap 0.
// `rowHeight` must be positive.
int dropGap(double y, double rowHeight);

// Where the entry at row `from` of a list of `count` rows ends up when it is moved into `gap`
// of the list as it was before the move: before the entry that stood at row `gap`, or last when
// `gap` is at or past the end. A drop into the gap just before or just after the entry itself
// leaves it where it is.
int rowAfterMove(int from, int gap, int count);

} // namespace tw
