#pragma once

class TWykres;

// The chart's look for a spectrum, the same in the window and in the LTAS
// picture, in this order: no Y scale, the live trace yellow, the template
// silver, X labels in hertz at `hertzPerPoint` (the analysis's
// SpectrumAnalysis::HertzPerPoint).
void StyleSpectrumChart(TWykres& chart, double hertzPerPoint);
