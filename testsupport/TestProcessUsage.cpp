#include "testsupport/TestProcessUsage.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray ReadProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after `key` in a /proc status text; 0 when it is missing.
qint64 StatusValue(const QByteArray& status, const QByteArray& key)
{
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').constFirst().toLongLong();
    return 0;
}

// The process's own status counts its main thread only: every thread's.
qint64 VoluntarySwitches(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    qint64 switches = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (file.open(QIODevice::ReadOnly))
            switches += StatusValue(file.readAll(), "voluntary_ctxt_switches:");
    }
    return switches;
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
    usage.ResidentKiB = StatusValue(status, "VmRSS:");
    usage.VoluntarySwitches = VoluntarySwitches(pid);
    return usage;
}
