#include "platform/Image.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTextDocument>
#include <QToolTip>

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

bool TImage::event(QEvent* event)
{
    // Qt shows a tooltip that looks like markup as markup; the hint is plain
    // text, so it goes out escaped, its spaces kept and its lines unwrapped.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(toolTip(), Qt::WhiteSpacePre), this, QRect(),
                           toolTipDuration());
        return true;
    }
    return QWidget::event(event);
}

void TImage::paintEvent(QPaintEvent* event)
{
    // Only the exposed part is painted, and black only where the picture
    // does not reach (between a resize and the owner's next drawing).
    QPainter painter(this);
    const QImage& picture = Picture();
    const QRect exposed = event->rect();
    const QRect covered = exposed & picture.rect();
    if (!covered.isEmpty())
        painter.drawImage(covered.topLeft(), picture, covered);
    for (const QRect& uncovered : QRegion(exposed) - covered)
        painter.fillRect(uncovered, Qt::black);
}
