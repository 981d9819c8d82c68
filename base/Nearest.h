#pragma once

// The one rule the program uses whenever a real number becomes an integer
// (pixels, sample indexes, labels, thresholds, positions): the nearest
// integer, an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the int range saturate at its ends; NaN gives 0, so a
// degenerate computation can never produce undefined behaviour.
int Nearest(long double value);
// The same for a double, without the extended-precision unit: the chart
// rounds thousands of double coordinates per picture.
int Nearest(double value);
