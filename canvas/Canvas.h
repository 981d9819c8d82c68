#pragma once

#include "canvas/WrittenArea.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <memory>

enum class TPenStyle { Solid, Dot };

// A canvas's picture and drawing state at one moment, for putting back
// later: a control that draws the same background again and again keeps
// it once and copies it back.
struct TCanvasSnapshot
{
    QImage Pixels;
    QColor PenColor;
    TPenStyle PenStyle = TPenStyle::Solid;
    QColor BrushColor;
    QColor FontColor;
    QPoint PenPos;
};

// GDI-style drawing on an image control's off-screen picture, with the rules
// both drawn controls are written against:
//  - y grows downwards;
//  - LineTo paints every pixel from the pen position up to the target except
//    the target itself, then moves the pen there;
//  - text is drawn from its top-left corner on an opaque cell of the brush
//    colour, in the font colour;
//  - FillRect(x1, y1, x2, y2) fills x1 <= x < x2, y1 <= y < y2.
// Everything is clipped by the picture's edge only. Window thread only.
class TCanvas
{
public:
    // The canvas draws into `picture`, which must outlive it. A fresh canvas
    // has a black solid pen, a white brush, a black font and the default font.
    explicit TCanvas(QImage& picture);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& color) { FPenColor = color; }
    TPenStyle PenStyle() const { return FPenStyle; }
    void SetPenStyle(TPenStyle style) { FPenStyle = style; }
    QColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(const QColor& color) { FBrushColor = color; }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& color) { FFontColor = color; }
    const QFont& Font() const { return FFont; }

    void FillRect(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y) { FPenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    QPoint PenPos() const { return FPenPos; }

    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;

    // Lines and fills are written straight into the picture's pixels, text
    // through a painter that stays open until the next pixel write or Flush:
    // no pixel is written behind an open painter. Flush ends pending text
    // drawing so the picture can be read or copied.
    void Flush();

    // Copies the picture and the drawing state into `snapshot`, reusing its
    // pixels' memory when they have the picture's size.
    void Save(TCanvasSnapshot& snapshot);
    // Puts back a snapshot saved from a picture of this one's size, whole;
    // false, changing nothing, for one of another size.
    bool Restore(const TCanvasSnapshot& snapshot);

    // What the canvas wrote (restoring included) since it was made or since
    // ForgetWritten: outside it the picture is as it was then. A fresh
    // canvas counts its whole picture as written.
    const TWrittenArea& Written() const { return FWritten; }
    void ForgetWritten() { FWritten.Clear(); }

private:
    // Columns left..right and rows top..bottom, inside the picture, were
    // written.
    void noteWritten(int left, int top, int right, int bottom);
    void noteAllWritten();

    QImage& FPicture;
    QColor FPenColor = Qt::black;
    TPenStyle FPenStyle = TPenStyle::Solid;
    QColor FBrushColor = Qt::white;
    QColor FFontColor = Qt::black;
    QFont FFont;
    QFontMetrics FMetrics;
    QPoint FPenPos;
    // The painter of the last text, while it is open.
    std::unique_ptr<QPainter> FTextPainter;
    TWrittenArea FWritten;
};
