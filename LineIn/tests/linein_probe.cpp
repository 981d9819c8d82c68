// Runs the capture component in a process of its own for the real-path test,
// with an event loop on the main thread as in the program. One command per
// line on standard input, one answer line each on standard output:
//   start    -> "started"
//   samples  -> "samples v0 v1 ... v511" (the latest block of LiveBlock)
//   status   -> "status closed" or
//               "status open <captured> <dropped> <failed 0|1> <interruptions>"
//   stop     -> "stopped"
//   exit     -> ends the process through exit(1) with capture running, as Qt
//               does when the display goes away
//   quit, or end of input -> exits with code 0
#include "LineIn/LineIn.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray Samples()
{
    QByteArray line = "samples";
    for (qint16 value : LiveBlock.Latest().Samples)
        line += ' ' + QByteArray::number(value);
    return line;
}

QByteArray Status()
{
    if (!WaveInHandle)
        return "status closed";
    const TWaveInStatus status = WaveInHandle->Status();
    return "status open " + QByteArray::number(status.BytesCaptured) + ' ' + QByteArray::number(status.BytesDropped)
        + ' ' + QByteArray::number(status.Failed ? 1 : 0) + ' ' + QByteArray::number(status.Interruptions);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    TLineIn lineIn;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char chunk[256];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "start") {
                lineIn.Start();
                Answer("started");
            } else if (command == "samples") {
                Answer(Samples());
            } else if (command == "status") {
                Answer(Status());
            } else if (command == "stop") {
                lineIn.Stop();
                Answer("stopped");
            } else if (command == "exit") {
                std::exit(1);
            } else if (command == "quit") {
                QCoreApplication::quit();
            } else {
                Answer("unknown " + command);
            }
        }
    });
    const int code = QCoreApplication::exec();
    lineIn.Stop();
    return code;
}
