#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>

// A file name as the system holds it, bytes, carried in a QString without
// loss: valid UTF-8 as its characters, and each byte that is not part of
// valid UTF-8 (a name from an old Latin-2 or Windows disk, such as
// "nagranie\xb3.wav") as the lone surrogate U+DC80 .. U+DCFF, the way
// Python's surrogateescape carries it. Qt's own conversion would turn such
// a byte into U+FFFD and open another file. The names reach the system
// only through Bytes() or Path().
namespace FileName {

QString FromBytes(const QByteArray& bytes);
// The bytes FromBytes took; any other text as UTF-8.
QByteArray Bytes(const QString& name);
std::filesystem::path Path(const QString& name);

} // namespace FileName
