#include "Ltas/PitchCsv.h"

namespace {

constexpr int SecondsDecimals = 6; // a microsecond: the frames' times as placed
constexpr int HertzDecimals = 3;   // a few cents' thousandths even at 50 Hz

} // namespace

QByteArray PitchCsv(const TPitchContour& contour)
{
    QByteArray csv = "time_s,f0_hz\r\n";
    csv.reserve(qsizetype(contour.Hertz.size()) * 20);
    for (std::size_t frame = 0; frame < contour.Hertz.size(); ++frame) {
        csv += QByteArray::number(contour.SecondsOf(frame), 'f', SecondsDecimals);
        csv += ',';
        if (contour.Hertz[frame] > 0)
            csv += QByteArray::number(contour.Hertz[frame], 'f', HertzDecimals);
        csv += "\r\n";
    }
    return csv;
}
