#include "WaveGraph/ByteFile.h"

#include "base/Error.h"

#include <QFileInfo>

TByteFile::TByteFile(const QString& fileName)
    : FFile(fileName)
{
    // Decided before anything is opened: opening a named pipe waits for a
    // writer, and reading a device may never end, either of which would
    // stop the window thread.
    const QFileInfo info(fileName);
    if (!info.exists())
        throw TError(QStringLiteral("File not found"));
    if (!info.isFile() || !info.isReadable())
        throw TError(QStringLiteral("File access denied"));
    if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw TError(FFile.errorString());
}

std::size_t TByteFile::Read(void* buffer, std::size_t count)
{
    const qint64 got = FFile.read(static_cast<char*>(buffer), qint64(count));
    if (got < 0)
        throw TError(FFile.errorString());
    return std::size_t(got);
}

void TByteFile::Seek(std::int64_t position)
{
    if (!FFile.seek(position))
        throw TError(FFile.errorString());
}
