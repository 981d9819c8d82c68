#pragma once

#include <QFlags>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

// The edges of its parent that a control keeps its distance to. A control
// anchored to two opposite edges stretches with the parent.
enum class TAnchor { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8 };
Q_DECLARE_FLAGS(TAnchors, TAnchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

// A client area whose controls are placed at designed rectangles for a
// designed size and follow every size change by their anchors. After
// placing them it emits Resized. Window thread only.
class TAnchoredArea : public QWidget
{
    Q_OBJECT
public:
    explicit TAnchoredArea(QSize designedSize, QWidget* owner = nullptr);

    // Makes `control` a child placed at `designed` (for the designed size).
    void Place(QWidget* control, QRect designed, TAnchors anchors);

    // Where a control with these anchors goes when the area has `size`.
    static QRect Anchored(QRect designed, TAnchors anchors, QSize designedSize, QSize size);

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPlacement
    {
        QWidget* Control;
        QRect Designed;
        TAnchors Anchors;
    };

    QSize FDesignedSize;
    std::vector<TPlacement> FPlacements;
};
