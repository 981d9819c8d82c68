/*
 * Lays out child controls by working out each rectangle afresh from its designed one, so repeated
 * resizing cannot add up to drift. Place records a control and positions it at once for the
 * present size. A resize repositions the whole list first and emits Resized last, so a listener
 * finds the new geometry in place.
 */
#include "app/AnchoredArea.h"

#include <QResizeEvent>

namespace {

// One axis: a control anchored to the far edge moves with it, one anchored
// to both edges stretches; one anchored to neither keeps its place.
void AnchorAxis(int& start, int& length, bool nearEdge, bool farEdge, int growth)
{
    if (nearEdge && farEdge)
        length += growth;
    else if (farEdge)
        start += growth;
}

} // namespace

TAnchoredArea::TAnchoredArea(QSize designedSize, QWidget* owner)
    : QWidget(owner)
    , FDesignedSize(designedSize)
{
    resize(designedSize);
}

void TAnchoredArea::Place(QWidget* control, QRect designed, TAnchors anchors)
{
    control->setParent(this);
    FPlacements.push_back({control, designed, anchors});
    control->setGeometry(Anchored(designed, anchors, FDesignedSize, size()));
}

QRect TAnchoredArea::Anchored(QRect designed, TAnchors anchors, QSize designedSize, QSize size)
{
    int left = designed.left(), width = designed.width();
    int top = designed.top(), height = designed.height();
    // Growth is negative when the area is smaller than designed. From a designed width of 788 to
    // 888 it is 100: a control at 701 anchored only right moves to 801.
    AnchorAxis(left, width, anchors.testFlag(TAnchor::Left), anchors.testFlag(TAnchor::Right),
               size.width() - designedSize.width());
    AnchorAxis(top, height, anchors.testFlag(TAnchor::Top), anchors.testFlag(TAnchor::Bottom),
               size.height() - designedSize.height());
    return QRect(left, top, width, height);
}

void TAnchoredArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const TPlacement& placement : FPlacements)
        placement.Control->setGeometry(Anchored(placement.Designed, placement.Anchors, FDesignedSize, size()));
    emit Resized();
}
