#pragma once

namespace dedidore {

// Size of the primary screen in pixels.
int screenWidth();
int screenHeight();

} // namespace dedidore
