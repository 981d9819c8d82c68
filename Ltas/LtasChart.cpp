#include "Ltas/LtasChart.h"

#include "Ltas/LtasAverage.h"
#include "Wykres/Wykres.h"

QImage DrawLtasChart(const std::vector<double>& live, const std::vector<double>* templ, QSize size)
{
    TWykres chart;
    chart.resize(size);
    chart.SetIntegerX(true);
    chart.SetNumPoints(static_cast<int>(live.size()));
    chart.AxeYVisible = false;
    chart.Wykr1Color = QColor(255, 255, 0);
    chart.Wykr2Color = QColor(192, 192, 192);
    chart.StepX = TLtasAverage::HertzPerPoint;
    chart.UnitX = QStringLiteral("[Hz]");
    chart.Wykr1Y = live;
    if (templ)
        chart.Wykr2Y = *templ;
    else
        chart.SetWykr2Visible(false);
    chart.Redraw();
    return chart.Picture().copy();
}
