#include "canvas/Image.h"

#include <QBackingStore>
#include <QHelpEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTextDocument>
#include <QToolTip>

#include <cstring>

namespace {

// The smallest rectangle outside which `picture` and `shown` are equal,
// within the area both cover; empty when they are equal. Both are 32 bits
// per pixel.
QRect WholeChangedRect(const QImage& picture, const QImage& shown)
{
    const int width = std::min(picture.width(), shown.width());
    const int height = std::min(picture.height(), shown.height());
    const std::size_t rowBytes = std::size_t(width) * sizeof(QRgb);
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* before = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        if (std::memcmp(now, before, rowBytes) == 0)
            continue;
        // Only columns outside the rectangle found so far can widen it, so
        // a row is searched no further than to its sides.
        int first = 0;
        while (first < left && now[first] == before[first])
            ++first;
        int last = width - 1;
        while (last > right && now[last] == before[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// As WholeChangedRect, for a picture of the size of `shown` that equals it
// outside `written`: only the written pixels are compared.
QRect ChangedRect(const QImage& picture, const QImage& shown, const TWrittenArea& written)
{
    if (written.Whole())
        return WholeChangedRect(picture, shown);
    const uchar* const now = picture.constBits();
    const uchar* const before = shown.constBits();
    const qsizetype nowStride = picture.bytesPerLine(), beforeStride = shown.bytesPerLine();
    QRect changed;
    written.ForEachSpan([&](int x, int top, int bottom) {
        int first = top;
        while (first <= bottom
               && reinterpret_cast<const QRgb*>(now + first * nowStride)[x]
                   == reinterpret_cast<const QRgb*>(before + first * beforeStride)[x])
            ++first;
        if (first > bottom)
            return;
        int last = bottom;
        while (reinterpret_cast<const QRgb*>(now + last * nowStride)[x]
               == reinterpret_cast<const QRgb*>(before + last * beforeStride)[x])
            --last;
        changed |= QRect(x, first, 1, last - first + 1);
    });
    return changed;
}

// Copies `rect` of `source` into `target` at the same place (same format).
void CopyRect(const QImage& source, QImage& target, const QRect& rect)
{
    const std::size_t rowBytes = std::size_t(rect.width()) * sizeof(QRgb);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.left(),
                    reinterpret_cast<const QRgb*>(source.constScanLine(y)) + rect.left(), rowBytes);
}

void FillRect(QImage& target, const QRect& rect, QRgb color)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        std::fill(row + rect.left(), row + rect.right() + 1, color);
    }
}

} // namespace

TImage::TImage(QWidget* owner)
    : QWidget(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TImage::~TImage() = default;

TCanvas& TImage::CanvasForDrawing()
{
    if (!FCanvas) {
        FPicture = QImage(size(), QImage::Format_RGB32);
        FPicture.fill(Qt::black);
        FCanvas = std::make_unique<TCanvas>(FPicture);
    }
    return *FCanvas;
}

TCanvas& TImage::Canvas()
{
    CanvasForDrawing();
    if (!FShowScheduled) {
        // After the drawing handler, which may call Canvas() several times.
        FShowScheduled = true;
        QMetaObject::invokeMethod(this, &TImage::showChanges, Qt::QueuedConnection);
    }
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
        ShowHintAt(static_cast<QHelpEvent*>(event)->globalPos(), QRect(), toolTipDuration());
        return true;
    }
    return QWidget::event(event);
}

void TImage::ShowHintAt(const QPoint& at, const QRect& restArea, int durationMs)
{
    if (!toolTip().isEmpty())
        QToolTip::showText(at, Qt::convertFromPlainText(toolTip(), Qt::WhiteSpacePre), this, restArea, durationMs);
}

void TImage::showChanges()
{
    FShowScheduled = false;
    ShowDrawing();
}

void TImage::ShowDrawing()
{
    const QImage& picture = Picture();
    if (!FCanvas) {
        update(); // all black now
        return;
    }
    // The changed part is painted at once rather than on a later pass of
    // the event loop: a live picture changes many times a second, and each
    // pass costs more than the painting.
    if (FShown.size() != size() || picture.size() != size())
        update(); // nothing painted yet at this size, or not all of it drawn
    else
        repaint(ChangedRect(picture, FShown, FCanvas->Written()));
    // The rest equals what is shown, and a repaint still pending shows the
    // picture as it stands then: the next search starts from the next
    // drawing.
    FCanvas->ForgetWritten();
}

// True when `painter` paints into the window's backing store, the way to the
// screen, and not into a grab or a print of the control.
bool TImage::paintsOnScreen(QPainter& painter) const
{
    QBackingStore* store = window()->backingStore();
    return store != nullptr && painter.paintEngine() != nullptr
        && painter.paintEngine()->paintDevice() == store->paintDevice();
}

void TImage::paintEvent(QPaintEvent* event)
{
    // Only the exposed part is painted, and black only where the picture
    // does not reach (between a resize and the owner's next drawing).
    QPainter painter(this);
    const QImage& picture = Picture();
    const bool onScreen = paintsOnScreen(painter);
    if (onScreen && FShown.size() != size()) {
        FShown = QImage(size(), QImage::Format_RGB32);
        if (!event->region().contains(rect()))
            update(); // the rest of the control is not known to be shown
    }
    for (const QRect& exposed : event->region()) {
        const QRect covered = exposed & picture.rect();
        if (!covered.isEmpty()) {
            painter.drawImage(covered.topLeft(), picture, covered);
            if (onScreen)
                CopyRect(picture, FShown, covered);
        }
        for (const QRect& uncovered : QRegion(exposed) - covered) {
            painter.fillRect(uncovered, Qt::black);
            if (onScreen)
                FillRect(FShown, uncovered, qRgb(0, 0, 0));
        }
    }
}
