#pragma once

#include "canvas/Canvas.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The image control of the drawn controls: owns an off-screen picture of the
// control's size and shows it as a whole. The picture is made at the first
// canvas use after it was discarded, with a fresh canvas (default pen, brush
// and font). Window thread only.
//
// Drawing only marks the picture as changed. Once the drawing handler has
// returned, what the canvas wrote since the last look is compared with what
// the control last put on the screen, and only the rectangle where they
// differ is repainted, at once: a picture redrawn the same as before costs
// no repaint, and a changed one only its changed part (the drawn controls
// rebuild the whole picture on every redraw, though most of it stays the
// same from one redraw to the next).
//
// WHAT THE DRAWING KEEPS BETWEEN REDRAWS, from the screen inwards:
//  1. The screen's copy (TImage::FShown): the control's pixels as last
//     painted into its window. Kept: every pixel. Invalidated by a size
//     change (the next showing repaints all). Compared only inside the
//     canvas's written area (TCanvas::Written), so a pixel written but not
//     noted there stays stale on the screen.
//  2. The chart's kept background (Wykres/RedrawCache.h, KeepAxes): Clear
//     and the axes as a canvas snapshot (TCanvas::Save), put back whole by
//     TCanvas::Restore. Kept: the redraw inputs, trace 1's ranges and the
//     font it was drawn from, and its drawing. Invalidated by any of them
//     changing, or a picture of another size.
//  3. The chart's skipped redraw (Wykres/RedrawCache.h, Repeated): the last
//     redraw that drew. Kept: its inputs, points and results, and the
//     picture's key. Invalidated by any input or point changing, and by any
//     write into the picture (which changes its key) or a new picture.
//
// What every drawing call must do: write the picture only through TCanvas
// (Picture() is read-only), and in every TCanvas call that writes pixels,
// note a span covering each of them in the written area (noteWritten, or
// noteAllWritten where the pixels are not known, as for text and restores).
// A drawn control's redraw inputs (RedrawCache.h) name every setting it
// draws from. canvas/tests/tst_canvas.cpp checks each call's written area,
// app/tests/tst_shown.cpp the shown pixels of both drawn controls. A restore
// copies the whole snapshot back: copying only what was written since it
// was saved measured no faster on the chart's picture.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget* owner = nullptr);
    ~TImage() override;

    // Creates the picture at the control's current size when there is none,
    // and schedules showing it: whatever is drawn will be shown.
    TCanvas& Canvas();
    // For a control that draws its picture in one method: the canvas without
    // the showing after the handler, which the method asks for itself with
    // ShowDrawing once the picture is finished. A live picture drawn many
    // times a second is shown one pass of the event loop sooner, and the
    // loop is not woken for it.
    TCanvas& CanvasForDrawing();
    // Shows what was drawn so far, now.
    void ShowDrawing();
    // The picture as drawn so far (null when there is none).
    const QImage& Picture();
    // Drops the picture; the next Canvas() makes one of the current size.
    void DiscardPicture();

    // Tooltip text, shown while ShowHint is on.
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool show);
    // Shows the hint (while ShowHint is on) at once at the screen point
    // `at`, instead of once the pointer has rested; it goes when the pointer
    // leaves `restArea` (this control's coordinates; empty: anywhere) or
    // after durationMs.
    void ShowHintAt(const QPoint& at, const QRect& restArea, int durationMs);

protected:
    // Shows the hint as plain text.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyToolTip();
    void showChanges();
    bool paintsOnScreen(QPainter& painter) const;

    QImage FPicture;
    std::unique_ptr<TCanvas> FCanvas;
    // The control's pixels as last painted into its window, for finding
    // what a new picture changes. Only parts of the picture that differ
    // from it are repainted.
    QImage FShown;
    bool FShowScheduled = false;
    QString FHint;
    bool FShowHint = false;
};
