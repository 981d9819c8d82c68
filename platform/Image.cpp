#include "platform/Image.h"

#include <QPainter>

TImage::TImage(QWidget* owner)
    : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas()
{
    if (!FCanvas) {
        FPicture = QImage(size(), QImage::Format_RGB32);
        FPicture.fill(Qt::black);
        FCanvas = std::make_unique<TCanvas>(FPicture);
    }
    update();
    return *FCanvas;
}

const QImage& TImage::Picture()
{
    if (FCanvas)
        FCanvas->Flush();
    return FPicture;
}

void TImage::DiscardPicture()
{
    FCanvas.reset();
    FPicture = QImage();
}

void TImage::SetHint(const QString& hint)
{
    FHint = hint;
    applyToolTip();
}

void TImage::SetShowHint(bool show)
{
    FShowHint = show;
    applyToolTip();
}

void TImage::applyToolTip()
{
    setToolTip(FShowHint ? FHint : QString());
}

void TImage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage& picture = Picture();
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);
}
