#include "Ltas/LtasChart.h"

#include "Spectrum/SpectrumAnalysis.h"
#include "Wykres/Wykres.h"

QImage DrawLtasChart(const std::vector<double>& live, const std::vector<double>* templ, QSize size)
{
    TWykres chart;
    chart.resize(size);
    chart.SetIntegerX(true);
    chart.SetNumPoints(static_cast<int>(live.size()));
    SpectrumAnalysis::StyleChart(chart);
    chart.Wykr1Y = live;
    if (templ)
        chart.Wykr2Y = *templ;
    else
        chart.SetWykr2Visible(false);
    chart.Redraw();
    return chart.Picture().copy();
}
