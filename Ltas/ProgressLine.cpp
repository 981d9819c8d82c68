#include "Ltas/ProgressLine.h"

#include "Ltas/FileName.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr int Percent = 100;

} // namespace

TProgressLine::TProgressLine(QString label)
    : FLabel(std::move(label))
{
}

TProgressLine::~TProgressLine()
{
    // Spaces over the longest line, then back to its start.
    if (FShown)
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(FWidth), "");
}

void TProgressLine::Show(double fraction)
{
    const int percent = static_cast<int>(fraction * Percent);
    if (FShown && percent == FPercent)
        return;
    FShown = true;
    FPercent = percent;
    // The name in it as the bytes it was given in, as the reports have it.
    const QByteArray text = FileName::Bytes(QStringLiteral("vorlena-ltas: %1 %2%").arg(FLabel).arg(percent));
    FWidth = std::max(FWidth, static_cast<std::size_t>(text.size()));
    std::fprintf(stderr, "\r%s", text.constData());
    std::fflush(stderr);
}
