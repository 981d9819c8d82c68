#include "Ltas/FileName.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00; // + the byte, 0x80 .. 0xFF

// The length of the valid UTF-8 sequence that starts at `at`, 0 when none
// does: a lead byte, its continuation bytes, no overlong form, no
// surrogate, nothing above U+10FFFF.
int SequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = byte(at);
    const auto continuation = [&](qsizetype i) { return (byte(i) & 0xC0u) == 0x80u; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(at + 1);
        const bool allowed = lead == 0xE0 ? second >= 0xA0 : lead == 0xED ? second < 0xA0 : true;
        return allowed && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(at + 1);
        const bool allowed = lead == 0xF0 ? second >= 0x90 : lead == 0xF4 ? second < 0x90 : true;
        return allowed && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// Whether the unit at `at` stands for a byte: an escape's range, and not the
// second half of a character written as a surrogate pair.
bool IsEscapedByte(const QString& name, qsizetype at)
{
    const char16_t unit = name[at].unicode();
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF && (at == 0 || !name[at - 1].isHighSurrogate());
}

} // namespace

namespace FileName {

QString FromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = SequenceLength(bytes, at);
        if (length == 0) {
            name.append(QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        name.append(QString::fromUtf8(bytes.constData() + at, length));
        at += length;
    }
    return name;
}

QByteArray Bytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        if (IsEscapedByte(name, at)) {
            bytes.append(char(name[at].unicode() - EscapeBase));
            ++at;
            continue;
        }
        // The run up to the next escaped byte, as UTF-8.
        qsizetype end = at + 1;
        while (end < name.size() && !IsEscapedByte(name, end))
            ++end;
        bytes.append(name.mid(at, end - at).toUtf8());
        at = end;
    }
    return bytes;
}

std::filesystem::path Path(const QString& name)
{
    const QByteArray bytes = Bytes(name);
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace FileName
