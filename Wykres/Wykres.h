#pragma once

#include "Wykres/ChartAxes.h"
#include "Wykres/ChartRanges.h"
#include "Wykres/ChartSettings.h"
#include "Wykres/PlotGeometry.h"
#include "canvas/Image.h"

#include <QFlags>
#include <QPoint>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct TRedrawKey;
class TRedrawCache;

class QAction;
class QMenu;
class QMouseEvent;

// The button of a pointer press or release.
enum class TMouseButton { Left, Right, Middle };

// Keys and buttons held during a pointer event. Handlers compare the whole
// set: a plain left press is exactly {Left}, so a modifier, a second button
// or the second press of a double click makes it something else.
enum class TShiftFlag {
    Shift = 0x01,
    Alt = 0x02,
    Ctrl = 0x04,
    Left = 0x08,
    Right = 0x10,
    Middle = 0x20,
    Double = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// A two-trace chart drawn into the image control's picture: trace 1 over
// trace 2, each scaled to its own ranges (or to common ones), with axes,
// scale labels, a tooltip read-out of the values under the pointer, an
// optional selection of a band of points and a popup menu that switches the
// scales. Nothing repaints until Redraw. Window thread only.
//
// The settings are in ChartSettings.h (the chart's plain fields and its
// properties' private fields); the ranges are worked out in ChartRanges.h,
// the axes laid out and painted in ChartAxes.h, values mapped onto the plot
// area in PlotGeometry.h, the traces drawn in Wykres.cpp, what redraws keep
// (and the key they compare) in RedrawCache.h, and the pointer and popup
// menu handled in ChartPointer.cpp.
class TWykres : public TImage, public TChartSettings, private TChartProperties
{
    Q_OBJECT
public:
    explicit TWykres(QWidget* owner = nullptr);
    ~TWykres() override;

    // Persistent settings. Setting NumPoints sizes the arrays of the traces
    // visible at that moment, keeping their values below the new length and
    // numbering the X arrays 0 .. n - 1; the flag setters only store.
    int NumPoints() const { return FNumPoints; }
    void SetNumPoints(int n);
    bool Wykr1Visible() const { return FWykr1Visible; }
    void SetWykr1Visible(bool visible) { FWykr1Visible = visible; }
    bool Wykr2Visible() const { return FWykr2Visible; }
    void SetWykr2Visible(bool visible) { FWykr2Visible = visible; }
    bool IntegerX() const { return FIntegerX; }
    void SetIntegerX(bool integer) { FIntegerX = integer; }
    bool SymetrycznyX() const { return FSymetrycznyX; }
    void SetSymetrycznyX(bool symmetric) { FSymetrycznyX = symmetric; }
    bool SymetrycznyY() const { return FSymetrycznyY; }
    void SetSymetrycznyY(bool symmetric) { FSymetrycznyY = symmetric; }

    // Model: recomputes the eight ranges from the arrays and the settings.
    // A visible trace whose arrays hold fewer than NumPoints values (or with
    // NumPoints below 1) counts as having no points and keeps its ranges.
    void ComputeRanges();
    // Trace 1's upper Y bound after ComputeRanges.
    double PeakY();

    // Painting: the whole picture from black, axes, then trace 2 and trace 1.
    // A call whose inputs all equal those of the last one that drew, into
    // the picture that one left untouched, draws nothing: it would draw the
    // same pixels again. It still leaves the ranges and margins a drawing
    // would leave. Black and axes that equal the last ones drawn are copied
    // back from then instead of drawn.
    void Redraw();
    void Clear();
    // Lays out the margins and draws ticks, labels, zero lines, frame and
    // texts; needs current ranges.
    void DrawAxes();
    TAxesLayout LayoutAxes(const TCanvas& canvas) const;

    // Pointer handlers, fed by the widget's mouse events. Tooltip and
    // selection ignore events until a Redraw has laid out a plot area that
    // the control still has room for.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    // Hit tests behind the handlers, against the last layout and the
    // control's current size. ReadOut is the tooltip text for a pointer at
    // (x, y), empty while there is no plot area.
    QString ReadOut(int x, int y) const;
    // Pointer column as an offset into the plot area, clamped to its edges.
    int SelectionOffset(int x) const;
    // Point index nearest to a plot area offset.
    int SelectionIndex(int offset) const;
    // Selection texts while dragging and after the release.
    static QString DragText(int from, int to);
    static QString SelectionText(int from, int to);

    // Popup menu: BuildMenu makes a fresh ChartMenu (the previous one is
    // released); a plain right press builds it, sets its check marks and
    // shows it without blocking.
    void BuildMenu();
    void AxeXClick();
    void AxeYClick();
    void CommonScaleClick();

    double Wykr1MinX = 0, Wykr1MaxX = 0, Wykr1MinY = 0, Wykr1MaxY = 0;
    double Wykr2MinX = 0, Wykr2MaxX = 0, Wykr2MinY = 0, Wykr2MaxY = 0;
    int LeftMargin = 0, BottomMargin = 0, RightMargin = 0, TopMargin = 0;
    int PlotWidth = 0, PlotHeight = 0;
    bool Selecting = false;
    int SelStartPx = 0, SelEndPx = 0;
    QMenu* ChartMenu = nullptr;               // owned by the chart
    std::array<QAction*, 4> ChartMenuItems{}; // owned by ChartMenu
    std::vector<double> Wykr1X, Wykr1Y;
    std::vector<double> Wykr2X, Wykr2Y;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const TChartSettings& settings() const { return *this; }
    const TChartProperties& properties() const { return *this; }
    // The eight ranges, each trace's as one.
    TChartRanges traceRanges() const;
    void setTraceRanges(const TChartRanges& ranges);
    TRedrawKey redrawKey() const;
    bool holdsPoints(const std::vector<double>& x, const std::vector<double>& y) const;
    bool hasPlotArea() const;
    // The last layout's margins at the control's current size.
    TPlotArea plotArea() const;
    void useArea(const TPlotArea& area);
    void paintBackground(TCanvas& canvas, const TRedrawKey& key);
    void drawTrace(TCanvas& canvas, const std::vector<double>& x, const std::vector<double>& y, const QColor& color,
                   const TRanges& ranges);
    void showMenu();
    void pointerDown(QMouseEvent* event, bool doubleClick);
    void showReadOut();

    // What the redraws keep between them (see RedrawCache.h).
    std::unique_ptr<TRedrawCache> FCache;
    // Where on the screen the last plain left press showed its read-out.
    std::optional<QPoint> FReadOutAt;
};
