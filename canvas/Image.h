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
