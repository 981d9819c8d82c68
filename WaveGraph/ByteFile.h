#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A file opened by name for reading as bytes, closed when the object goes
// out of scope, so every path out of a reader closes it. Failures raise
// TError with the text the user is shown: "File not found", "File access
// denied", or the system's own description of any other failure.
class TByteFile
{
public:
    explicit TByteFile(const QString& fileName);
    ~TByteFile();
    TByteFile(const TByteFile&) = delete;
    TByteFile& operator=(const TByteFile&) = delete;

    // The file's length in bytes when it was opened (0 for a pipe or device).
    std::int64_t Size() const { return FSize; }
    // Reads up to `count` bytes from the current position; returns fewer
    // only when the file ends.
    std::size_t Read(void* buffer, std::size_t count);
    void Seek(std::int64_t position);

private:
    int FDescriptor = -1;
    std::int64_t FSize = 0;
};

// The text shown for a failed file operation with the given errno value.
QString FileErrorText(int errorNumber);
