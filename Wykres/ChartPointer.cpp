// The chart's pointer handling and popup menu: the read-out, the selection
// drag and the menu that switches the scales.
#include "Wykres/Wykres.h"

#include "base/Nearest.h"
#include "canvas/AxisMap.h"
#include "desktop/CheckMark.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <limits>
#include <optional>
#include <utility>

namespace {

// The popup menu's items by their place; the third is the separator ("-").
constexpr int AxeXItem = 0, AxeYItem = 1, CommonScaleItem = 3;

std::optional<TMouseButton> mouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

TShiftState shiftStateOf(const QMouseEvent& event, bool doubleClick)
{
    TShiftState shift;
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    shift.setFlag(TShiftFlag::Shift, keys.testFlag(Qt::ShiftModifier));
    shift.setFlag(TShiftFlag::Alt, keys.testFlag(Qt::AltModifier));
    shift.setFlag(TShiftFlag::Ctrl, keys.testFlag(Qt::ControlModifier));
    shift.setFlag(TShiftFlag::Left, buttons.testFlag(Qt::LeftButton));
    shift.setFlag(TShiftFlag::Right, buttons.testFlag(Qt::RightButton));
    shift.setFlag(TShiftFlag::Middle, buttons.testFlag(Qt::MiddleButton));
    shift.setFlag(TShiftFlag::Double, doubleClick);
    return shift;
}

QPoint pixelOf(const QMouseEvent& event)
{
    const QPointF at = event.position();
    return QPoint(Nearest(at.x()), Nearest(at.y()));
}

} // namespace

bool TWykres::hasPlotArea() const
{
    const TPlotArea area = plotArea();
    return PlotWidth > 0 && PlotHeight > 0 && area.PlotWidth() > 0 && area.PlotHeight() > 0;
}

QString TWykres::ReadOut(int x, int y) const
{
    if (!hasPlotArea())
        return {};
    // The X read-out is in X units: the plot width spans trace 1's X range
    // times StepX.
    const TPlotGeometry geometry(plotArea(), traceRanges().Wykr1, StepX);
    return QStringLiteral("X= %1   Y= %2").arg(Nearest(geometry.ValueX(x))).arg(Nearest(geometry.ValueY(y)));
}

int TWykres::SelectionOffset(int x) const
{
    return TPlotGeometry(plotArea(), traceRanges().Wykr1).OffsetX(x);
}

int TWykres::SelectionIndex(int offset) const
{
    const TAxisMap points(0, static_cast<long double>(FNumPoints) - 1, plotArea().PlotWidth());
    return Nearest(points.Value(offset));
}

QString TWykres::DragText(int from, int to)
{
    return QStringLiteral("Zaznaczenie   od: %1  do: %2").arg(from).arg(to);
}

QString TWykres::SelectionText(int from, int to)
{
    return SelectionLine(from, to);
}

void TWykres::MouseDown(TMouseButton /*button*/, TShiftState shift, int x, int y)
{
    if (shift == TShiftFlag::Left) {
        const QString text = ReadOut(x, y);
        if (!text.isEmpty()) {
            SetHint(text);
            SetShowHint(true);
            showReadOut();
        }
    }
    if (shift == TShiftFlag::Right)
        showMenu();
    if (SelectionMode && hasPlotArea()) {
        Selecting = true;
        SelStartPx = SelectionOffset(x);
    }
}

void TWykres::MouseMove(TShiftState /*shift*/, int x, int /*y*/)
{
    if (!Selecting || !SelectionMode || !hasPlotArea())
        return;
    SelEndPx = SelectionOffset(x);
    SelFrom = SelectionIndex(SelStartPx);
    SelTo = SelectionIndex(SelEndPx);
    // Only the text changes during a drag; the wide blank covers the digits
    // of a longer previous read-out.
    TCanvas& canvas = Canvas();
    canvas.SetBrushColor(NamedColor::Black);
    canvas.SetFontColor(NamedColor::Red);
    canvas.TextOut(LeftMargin + 60, 0, QString(36, QLatin1Char(' ')));
    canvas.TextOut(LeftMargin + 5, 0, DragText(SelFrom, SelTo));
}

void TWykres::MouseUp(TMouseButton button, TShiftState /*shift*/, int x, int /*y*/)
{
    // Qt takes a tooltip down on any button event: the read-out of a press
    // stays when the button is let go where it was pressed.
    if (button == TMouseButton::Left && FReadOutAt == QCursor::pos())
        showReadOut();
    if (!SelectionMode || !hasPlotArea())
        return;
    Selecting = false;
    SelEndPx = SelectionOffset(x);
    if (SelEndPx < SelStartPx)
        std::swap(SelStartPx, SelEndPx);
    SelFrom = SelectionIndex(SelStartPx);
    SelTo = SelectionIndex(SelEndPx);
    Redraw();
}

// Shown at once, where the pointer is, for as long as it rests there;
// without it Qt shows the tooltip only once the pointer moves again.
void TWykres::showReadOut()
{
    FReadOutAt = QCursor::pos();
    constexpr int restArea = 2; // pixels the pointer may wander
    const QPoint at = mapFromGlobal(*FReadOutAt);
    ShowHintAt(*FReadOutAt, QRect(at, at).adjusted(-restArea, -restArea, restArea, restArea),
               std::numeric_limits<int>::max());
    // A press on an inactive window activates it, and the activation takes
    // every tooltip down: the read-out comes back once it is done, if the
    // pointer still rests where it was pressed.
    if (!isActiveWindow())
        connect(
            qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this] {
                QTimer::singleShot(0, this, [this] {
                    if (FReadOutAt == QCursor::pos())
                        showReadOut();
                });
            },
            Qt::SingleShotConnection);
}

void TWykres::BuildMenu()
{
    // Released once control returns to the event loop: the old menu may still
    // be finishing the event that closed it.
    if (ChartMenu)
        ChartMenu->deleteLater();
    ChartMenu = new QMenu(this);
    const char* const captions[] = {"Axe X", "Axe Y", "-", "Common Scale"};
    for (std::size_t i = 0; i < ChartMenuItems.size(); ++i) {
        // A caption of a single "-" is a separator line and nothing else:
        // styles draw a separator's text beside its line.
        const QString caption = QString::fromLatin1(captions[i]);
        const bool separator = caption == QLatin1String("-");
        ChartMenuItems[i] = new QAction(separator ? QString() : caption, ChartMenu);
        ChartMenuItems[i]->setSeparator(separator);
        ChartMenu->addAction(ChartMenuItems[i]);
    }
    connect(ChartMenuItems[AxeXItem], &QAction::triggered, this, &TWykres::AxeXClick);
    connect(ChartMenuItems[AxeYItem], &QAction::triggered, this, &TWykres::AxeYClick);
    connect(ChartMenuItems[CommonScaleItem], &QAction::triggered, this, &TWykres::CommonScaleClick);
}

void TWykres::showMenu()
{
    BuildMenu();
    SetCheckMark(ChartMenuItems[AxeXItem], AxeXVisible);
    SetCheckMark(ChartMenuItems[AxeYItem], AxeYVisible);
    SetCheckMark(ChartMenuItems[CommonScaleItem], CommonScale);
    ChartMenuItems[CommonScaleItem]->setEnabled(FWykr1Visible && FWykr2Visible);
    ChartMenu->popup(QCursor::pos());
}

// An item that is on has already flipped its own mark when it is triggered,
// so the handlers set the mark from the setting instead of flipping it again.
void TWykres::AxeXClick()
{
    AxeXVisible = !AxeXVisible;
    if (ChartMenuItems[AxeXItem])
        SetCheckMark(ChartMenuItems[AxeXItem], AxeXVisible);
    Redraw();
}

void TWykres::AxeYClick()
{
    AxeYVisible = !AxeYVisible;
    if (ChartMenuItems[AxeYItem])
        SetCheckMark(ChartMenuItems[AxeYItem], AxeYVisible);
    Redraw();
}

void TWykres::CommonScaleClick()
{
    CommonScale = !CommonScale;
    if (ChartMenuItems[CommonScaleItem])
        SetCheckMark(ChartMenuItems[CommonScaleItem], CommonScale);
    Redraw();
}

void TWykres::pointerDown(QMouseEvent* event, bool doubleClick)
{
    event->accept();
    if (const std::optional<TMouseButton> button = mouseButtonOf(event->button())) {
        const QPoint at = pixelOf(*event);
        MouseDown(*button, shiftStateOf(*event, doubleClick), at.x(), at.y());
    }
}

void TWykres::mousePressEvent(QMouseEvent* event)
{
    pointerDown(event, false);
}

// Qt delivers the second press of a double click here instead of as a press.
void TWykres::mouseDoubleClickEvent(QMouseEvent* event)
{
    pointerDown(event, true);
}

void TWykres::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint at = pixelOf(*event);
    MouseMove(shiftStateOf(*event, false), at.x(), at.y());
}

void TWykres::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (const std::optional<TMouseButton> button = mouseButtonOf(event->button())) {
        const QPoint at = pixelOf(*event);
        MouseUp(*button, shiftStateOf(*event, false), at.x(), at.y());
    }
}
