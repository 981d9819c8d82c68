#include "testsupport/TestProcessUsage.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray ReadProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<TestProcessUsage> ReadProcessUsage(qint64 pid)
{
    const QByteArray stat = ReadProcFile(pid, "stat");
    const QByteArray status = ReadProcFile(pid, "status");
    // The command name in parentheses may hold spaces; the fields after it
    // are numbered from 3 (state), so utime and stime are the 12th and 13th.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0 || status.isEmpty())
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    TestProcessUsage usage;
    usage.CpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / ticksPerSecond;
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("VmRSS:"))
            usage.ResidentKiB = line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    return usage;
}
