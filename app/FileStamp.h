#pragma once

#include <QDateTime>
#include <QString>

// What tells that a file changed on disk since it was read: its size and
// its time of last modification (a missing file has neither).
class TFileStamp
{
public:
    TFileStamp() = default;
    static TFileStamp Of(const QString& path);

    bool operator==(const TFileStamp& other) const = default;

private:
    bool FExists = false;
    qint64 FSize = 0;
    QDateTime FModified;
};
