#include "WaveGraph/ByteFile.h"

#include "platform/Error.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FileErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("File not found");
    case EACCES:
    case EPERM:
        return QStringLiteral("File access denied");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

namespace {

[[noreturn]] void raiseLastError()
{
    throw TError(FileErrorText(errno));
}

} // namespace

TByteFile::TByteFile(const QString& fileName)
{
    FDescriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (FDescriptor < 0)
        raiseLastError();
    struct stat status {};
    if (::fstat(FDescriptor, &status) != 0) {
        const int error = errno;
        ::close(FDescriptor);
        throw TError(FileErrorText(error));
    }
    FSize = S_ISREG(status.st_mode) ? std::int64_t(status.st_size) : 0;
}

TByteFile::~TByteFile()
{
    ::close(FDescriptor);
}

std::size_t TByteFile::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(FDescriptor, bytes + done, count - done);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            raiseLastError();
        }
        done += std::size_t(got);
    }
    return done;
}

void TByteFile::Seek(std::int64_t position)
{
    if (::lseek(FDescriptor, off_t(position), SEEK_SET) < 0)
        raiseLastError();
}
