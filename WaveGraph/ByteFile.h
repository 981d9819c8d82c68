#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

// A regular file opened by name for reading as bytes, closed when the object
// goes out of scope, so every path out of a reader closes it. Failures raise
// TError with the text the user is shown: "File not found", "File access
// denied" (also for anything that is not a regular file, such as a folder,
// a named pipe or a device), or the system's description of any other
// failure.
class TByteFile
{
public:
    explicit TByteFile(const QString& fileName);

    // The file's length in bytes.
    std::int64_t Size() const { return FFile.size(); }
    // Reads up to `count` bytes from the current position; returns fewer
    // only when the file ends.
    std::size_t Read(void* buffer, std::size_t count);
    void Seek(std::int64_t position);

private:
    QFile FFile;
};
