#pragma once

// Windows reports display scaling (125 %, 150 %, 200 %) as a higher dpi. Unscaled, the fonts
// grow with it while the window's fixed pixel layout does not, and texts are cut. Scaled, the
// whole window grows by the display's own factor, fractions included, and the layout keeps
// its proportions. Takes effect only before the application object exists.
void enable_high_dpi_scaling();
