#include "Ltas/LtasCommand.h"

#include "Ltas/BlockReader.h"
#include "Ltas/LtasAverage.h"
#include "Ltas/LtasChart.h"
#include "Ltas/LtasCsv.h"
#include "Ltas/LtasError.h"
#include "Ltas/LtasOptions.h"
#include "Ltas/ProgressLine.h"
#include "Spectrum/SpectrumAnalysis.h"
#include "desktop/Terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <vector>

namespace {

constexpr double LongRangeSeconds = 30.0; // longer ranges show progress

void Report(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("vorlena-ltas: %1\n").arg(line)), stderr);
}

// Refuses an output that is one of the inputs or the other output, or
// that has no folder to go to.
void CheckOutputs(const TLtasOptions& options)
{
    QStringList outputs;
    if (!options.PngPath.isEmpty())
        outputs.append(options.PngPath);
    if (!options.CsvPath.isEmpty() && options.CsvPath != QLatin1String("-"))
        outputs.append(options.CsvPath);
    if (outputs.size() == 2 && QFileInfo(outputs[0]).absoluteFilePath() == QFileInfo(outputs[1]).absoluteFilePath())
        throw TLtasError(QStringLiteral("--png and --csv name the same file %1").arg(outputs[0]), TLtasError::UsageExit);
    for (const QString& output : outputs) {
        // Known before hours of audio are read.
        if (!QFileInfo(output).absoluteDir().exists())
            throw TLtasError(QStringLiteral("cannot write %1: its folder does not exist").arg(output));
        const QString target = QFileInfo(output).canonicalFilePath(); // empty while it does not exist
        for (const QString& input : options.Files) {
            if (!target.isEmpty() && target == QFileInfo(input).canonicalFilePath())
                throw TLtasError(QStringLiteral("will not overwrite the input %1 with an output").arg(input),
                                 TLtasError::UsageExit);
        }
    }
}

// A file's average spectrum and the line that tells how it was made.
struct TFileAverage
{
    std::vector<double> Mean;
    QString Report;
};

TFileAverage Average(const QString& path, const TLtasOptions& options)
{
    TBlockReader reader(path, options.FromSeconds, options.ToSeconds);
    TLtasAverage average(options.Wide ? SpectrumAnalysis::WidePoints : SpectrumAnalysis::NarrowPoints, options.Gate);
    const bool showProgress = StandardErrorIsTerminal() && reader.RangeSeconds() > LongRangeSeconds;
    TProgressLine progress(path);
    reader.ReadBlocks([&average](std::span<const double, TBlockReader::BlockLength> block) { average.AddBlock(block); },
                      [&](double fraction) {
                          if (showProgress)
                              progress.Show(fraction);
                      });
    average.Finish();
    if (average.BlocksSeen() == 0)
        throw TLtasError(QStringLiteral("%1: the range is shorter than one block of 512 samples at 16000 Hz (32 ms)")
                             .arg(path));
    const QString gate = QStringLiteral("%1 (%2)").arg(average.NoiseLevel()).arg(
        average.GateCalibrated() ? QStringLiteral("calibrated on the first blocks") : QStringLiteral("given"));
    std::vector<double> mean = average.Mean();
    if (mean.empty())
        throw TLtasError(QStringLiteral("%1: no block of %2 reaches the noise gate %3; give a lower --gate")
                             .arg(path)
                             .arg(average.BlocksSeen())
                             .arg(gate));
    return {std::move(mean), QStringLiteral("%1: %2 of %3 blocks used, noise gate %4")
                                 .arg(path)
                                 .arg(average.BlocksUsed())
                                 .arg(average.BlocksSeen())
                                 .arg(gate)};
}

void WriteCsv(const QString& path, const QByteArray& csv)
{
    if (path == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.flush())
            throw TLtasError(QStringLiteral("cannot write the CSV to standard output"));
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
        throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void WritePng(const QString& path, const QImage& picture)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

int RunLtas(const QStringList& arguments)
{
    try {
        const TLtasOptions options = TLtasOptions::Parse(arguments);
        if (options.Help) {
            std::fputs(qPrintable(LtasHelpText()), stdout);
            return 0;
        }
        CheckOutputs(options);
        // A run that fails says only why; the reports come once all is read.
        std::vector<std::vector<double>> spectra;
        QStringList reports;
        for (const QString& path : options.Files) {
            TFileAverage average = Average(path, options);
            spectra.push_back(std::move(average.Mean));
            reports.append(average.Report);
        }
        for (const QString& report : reports)
            Report(report);
        if (!options.CsvPath.isEmpty())
            WriteCsv(options.CsvPath, LtasCsv(options.Files, spectra, SpectrumAnalysis::HertzPerPoint));
        if (!options.PngPath.isEmpty())
            WritePng(options.PngPath, DrawLtasChart(spectra[0], spectra.size() > 1 ? &spectra[1] : nullptr,
                                                    options.PngSize));
        return 0;
    } catch (const TLtasError& error) {
        Report(QString::fromStdString(error.what()));
        return error.ExitCode();
    }
}
