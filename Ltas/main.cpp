#include "Ltas/FileName.h"
#include "Ltas/LtasCommand.h"

#include <QApplication>

namespace {

// Qt's warning that XDG_RUNTIME_DIR is unset (cron, ssh) concerns nothing
// this command uses; every other message passes.
QtMessageHandler QtHandler = nullptr;

void DropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: "))
        && message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    QtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // The chart is drawn off-screen and no window is ever shown, so the
    // command runs the same with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtHandler = qInstallMessageHandler(DropRuntimeDirWarning);
    QApplication application(argc, argv);
    // As bytes: QApplication::arguments() would turn a name that is not
    // UTF-8 into another one. What Qt took for itself is gone from argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FileName::FromBytes(QByteArray(argv[i])));
    return RunLtas(arguments);
}
