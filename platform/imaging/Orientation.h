#pragma once

namespace imaging {

// How a picture's pixels are turned against the way it is shown.
enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

} // namespace imaging
