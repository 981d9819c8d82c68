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

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double LongRangeSeconds = 30.0; // longer ranges show progress
constexpr long long FewestKeptShare = 5;  // fewer than one block in this many kept gets a warning

void Report(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("vorlena-ltas: %1\n").arg(line)), stderr);
}

// An output option: its flag, the kind of file it writes, and the name
// suffix such a file has.
struct TOutput
{
    QString Option;
    QString Path;
    QString Kind;
    QString Suffix;
    QString Example; // the command line the user most likely meant
};

bool HasSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
}

// Refuses, before any input is read, an output that would destroy what this
// command did not write: an input, a folder, or an existing file that is not
// of the output's kind by its name (a recording named where the picture's
// name was left out). Also refuses two outputs on one file and an output
// with no folder to go to.
void CheckOutputs(const TLtasOptions& options)
{
    std::vector<TOutput> outputs;
    if (!options.PngPath.isEmpty())
        outputs.push_back({QStringLiteral("--png"), options.PngPath, QStringLiteral("a PNG picture"),
                           QStringLiteral("png"), QStringLiteral("--png chart.png")});
    if (!options.CsvPath.isEmpty() && options.CsvPath != QLatin1String("-"))
        outputs.push_back({QStringLiteral("--csv"), options.CsvPath, QStringLiteral("a CSV file"),
                           QStringLiteral("csv"), QStringLiteral("--csv ltas.csv")});
    if (outputs.size() == 2 && QFileInfo(outputs[0].Path).absoluteFilePath() == QFileInfo(outputs[1].Path).absoluteFilePath())
        throw TLtasError(QStringLiteral("--png and --csv name the same file %1").arg(outputs[0].Path), TLtasError::UsageExit);
    for (const TOutput& output : outputs) {
        const QFileInfo info(output.Path);
        const QString target = info.canonicalFilePath(); // empty while it does not exist
        // Most likely the output's own name was left out, and the file named
        // is a recording meant as input.
        QStringList inputs = options.Files;
        if (!options.Files.contains(output.Path))
            inputs.prepend(output.Path);
        const QString meant = QStringLiteral("did you mean %1 %2?").arg(output.Example, inputs.join(QLatin1Char(' ')));
        for (const QString& input : options.Files) {
            if (!target.isEmpty() && target == QFileInfo(input).canonicalFilePath())
                throw TLtasError(QStringLiteral("will not overwrite the input %1 with %2; %3").arg(input, output.Kind, meant),
                                 TLtasError::UsageExit);
        }
        if (info.isDir())
            throw TLtasError(QStringLiteral("%1 %2: that is a folder; give the name of %3 to write in it")
                                 .arg(output.Option, output.Path, output.Kind),
                             TLtasError::UsageExit);
        // By the name of what would be overwritten: a link's target.
        if (info.isFile() && !HasSuffix(target, output.Suffix))
            throw TLtasError(info.isSymLink()
                                 ? QStringLiteral("will not replace %1, a link to %2, which is not %3 by its name")
                                       .arg(output.Path, target, output.Kind)
                                 : QStringLiteral("will not replace %1, which exists and is not %2 by its name; %3")
                                       .arg(output.Path, output.Kind, meant),
                             TLtasError::UsageExit);
        // Known before hours of audio are read.
        if (!info.absoluteDir().exists())
            throw TLtasError(QStringLiteral("cannot write %1: its folder does not exist").arg(output.Path));
    }
}

// A file's average spectrum and the lines that tell how it was made.
struct TFileAverage
{
    std::vector<double> Mean;
    long long Blocks = 0; // averaged
    QStringList Report;
};

QString GateText(const TLtasAverage& average)
{
    const double level = average.NoiseLevel();
    const QString number = QString::number(level, 'f', level == std::floor(level) ? 0 : 2);
    switch (average.GateRule()) {
    case TLtasGate::TRule::Recording:
        return QStringLiteral("%1 (from the recording's levels)").arg(number);
    case TLtasGate::TRule::StartUp:
        return QStringLiteral("%1 (calibrated on the first blocks)").arg(number);
    case TLtasGate::TRule::Given:
        break;
    }
    return QStringLiteral("%1 (given)").arg(number);
}

TFileAverage Average(const QString& path, const TLtasOptions& options)
{
    TBlockReader reader(path, options.FromSeconds, options.ToSeconds);
    TLtasAverage average(options.Wide ? SpectrumAnalysis::WidePoints : SpectrumAnalysis::NarrowPoints, options.Gate,
                         options.Mean);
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
    if (average.BlocksSilent() == average.BlocksSeen())
        throw TLtasError(QStringLiteral("%1 is silent: every sample of its %2 blocks is 0").arg(path).arg(average.BlocksSeen()));
    std::vector<double> mean = average.Mean();
    if (mean.empty())
        throw TLtasError(QStringLiteral("%1: no block of %2 reaches the noise gate %3; give a lower --gate")
                             .arg(path)
                             .arg(average.BlocksSeen())
                             .arg(GateText(average)));
    TFileAverage result{std::move(mean), average.BlocksUsed(), {}};
    result.Report.append(QStringLiteral("%1: %2 of %3 blocks averaged (%4), noise gate %5")
                             .arg(path)
                             .arg(average.BlocksUsed())
                             .arg(average.BlocksSeen())
                             .arg(options.Mean == TLtasMean::Power ? QStringLiteral("power") : QStringLiteral("amplitude"))
                             .arg(GateText(average)));
    if (average.BlocksUsed() * FewestKeptShare < average.BlocksSeen())
        result.Report.append(QStringLiteral("%1: warning: fewer than a fifth of the blocks pass the noise gate, so the "
                                            "average stands for only %2 ms of the recording; see --gate")
                                 .arg(path)
                                 .arg(average.BlocksUsed() * TBlockReader::BlockLength * 1000 / TBlockReader::SampleRate));
    return result;
}

// A regular file (or a new one) is replaced whole once written, so a failed
// run leaves the old one; anything else, a terminal, a pipe, a device or a
// link such as /dev/stdout, is written directly, never replaced.
void WriteOutput(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || info.isSymLink())) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size())
            throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void WriteCsv(const QString& path, const QByteArray& csv)
{
    if (path == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(csv) != csv.size() || !out.flush())
            throw TLtasError(QStringLiteral("cannot write the CSV to standard output"));
        return;
    }
    WriteOutput(path, csv);
}

void WritePng(const QString& path, const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        throw TLtasError(QStringLiteral("cannot encode the picture for %1").arg(path));
    WriteOutput(path, png);
}

} // namespace

int RunLtas(const QStringList& arguments)
{
    try {
        const TLtasOptions options = TLtasOptions::Parse(arguments);
        if (options.Help || options.Version) {
            std::fputs(qPrintable(options.Help ? LtasHelpText() : LtasVersionText()), stdout);
            return 0;
        }
        CheckOutputs(options);
        // A run that fails says only why; the reports come once all is read.
        std::vector<std::vector<double>> spectra;
        std::vector<TLegendEntry> legend;
        QStringList reports;
        for (const QString& path : options.Files) {
            TFileAverage average = Average(path, options);
            spectra.push_back(std::move(average.Mean));
            legend.push_back({QFileInfo(path).fileName(), average.Blocks});
            reports.append(average.Report);
        }
        for (const QString& report : reports)
            Report(report);
        if (!options.CsvPath.isEmpty())
            WriteCsv(options.CsvPath, LtasCsv(options.Files, spectra, SpectrumAnalysis::HertzPerPoint));
        if (!options.PngPath.isEmpty())
            WritePng(options.PngPath, DrawLtasChart(spectra[0], spectra.size() > 1 ? &spectra[1] : nullptr,
                                                    options.PngSize, legend));
        return 0;
    } catch (const TLtasError& error) {
        Report(QString::fromStdString(error.what()));
        return error.ExitCode();
    }
}
