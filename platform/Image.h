#pragma once

#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The image control of the drawn controls: owns an off-screen picture of the
// control's size and shows it as a whole. The picture is made at the first
// canvas use after it was discarded, with a fresh canvas (default pen, brush
// and font). Window thread only.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget* owner = nullptr);
    ~TImage() override;

    // Creates the picture at the control's current size when there is none,
    // and schedules a repaint: whatever is drawn will be shown.
    TCanvas& Canvas();
    // The picture as drawn so far (null when there is none).
    const QImage& Picture();
    // Drops the picture; the next Canvas() makes one of the current size.
    void DiscardPicture();

    // Tooltip text, shown while ShowHint is on.
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool show);

protected:
    // Shows the hint as plain text.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyToolTip();

    QImage FPicture;
    std::unique_ptr<TCanvas> FCanvas;
    QString FHint;
    bool FShowHint = false;
};
