#include "app/AboutPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

const QColor Violet(138, 43, 226);
const QColor Pink(255, 105, 180);
const QColor DarkBlue(0, 0, 139);
const QColor Olive(128, 128, 0); // the tick bitmap's transparent background
const QColor Grey(192, 192, 192);
const QColor GreyEdge(128, 128, 128);
const QColor Green(0, 160, 0);

} // namespace

QImage GenderSymbolPicture()
{
    QImage picture(36, 36, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient gradient(0, 0, 36, 36);
    gradient.setColorAt(0, Violet);
    gradient.setColorAt(1, Pink);
    painter.fillRect(picture.rect(), gradient);

    QPen pen(DarkBlue, 2.5);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // Ring, centred a little left of and below the middle to leave room for
    // the arrow (upper right) and the cross (below).
    const QPointF centre(15.5, 16.5);
    const qreal radius = 7.5;
    painter.drawEllipse(centre, radius, radius);

    // Male: an arrow from the ring towards the upper right corner.
    const QPointF tip(30, 2);
    const qreal offset = radius / 1.41421356;
    painter.drawLine(centre + QPointF(offset, -offset), tip + QPointF(-1, 1));
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + QPointF(-8, 0.5));
    head.lineTo(tip + QPointF(-0.5, 8));
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(DarkBlue);
    painter.drawPath(head);

    // Female: a cross hanging below the ring.
    painter.setPen(pen);
    painter.drawLine(QPointF(centre.x(), centre.y() + radius), QPointF(centre.x(), 34));
    painter.drawLine(QPointF(centre.x() - 5, 29), QPointF(centre.x() + 5, 29));
    return picture;
}

QImage OkTickBitmap()
{
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(Olive);
    QPainter painter(&bitmap);
    painter.fillRect(1, 1, 14, 14, Grey);
    painter.setPen(GreyEdge);
    painter.drawRect(1, 1, 13, 13);

    painter.setRenderHint(QPainter::Antialiasing);
    QPen tick(Green, 2.2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    const QPointF stroke[] = {{4, 8}, {7, 11}, {12, 4.5}};
    painter.drawPolyline(stroke, 3);
    return bitmap;
}
