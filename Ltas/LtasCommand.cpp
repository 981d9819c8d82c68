#include "Ltas/LtasCommand.h"

#include "Ltas/LtasChart.h"
#include "Ltas/LtasCsv.h"
#include "Ltas/LtasError.h"
#include "Ltas/LtasOptions.h"
#include "Ltas/MeasuresText.h"
#include "Ltas/PitchCsv.h"
#include "Ltas/RecordingAnalysis.h"
#include "Spectrum/SpectrumAnalysis.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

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
    QString Example;   // the command line the user most likely meant
    QByteArray Header; // how a file of this command of the kind starts; empty: any
};

constexpr std::size_t HelpBuffer = 1 << 16; // bytes, more than the help text, less than a pipe holds

// Whether the file at `path` starts with `header`: a CSV this command wrote.
bool StartsWith(const QString& path, const QByteArray& header)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(header.size()) == header;
}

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
    if (!options.PngPath.isEmpty() && options.PngPath != TLtasOptions::StandardOutput)
        outputs.push_back({QStringLiteral("--png"),
                           options.PngPath,
                           QStringLiteral("a PNG picture"),
                           QStringLiteral("png"),
                           QStringLiteral("--png chart.png"),
                           {}});
    if (!options.CsvPath.isEmpty() && options.CsvPath != TLtasOptions::StandardOutput)
        outputs.push_back({QStringLiteral("--csv"), options.CsvPath, QStringLiteral("a CSV file"),
                           QStringLiteral("csv"), QStringLiteral("--csv ltas.csv"), QByteArray("frequency_hz,")});
    if (!options.MeasuresPath.isEmpty() && options.MeasuresPath != TLtasOptions::StandardOutput)
        outputs.push_back({QStringLiteral("--measures"), options.MeasuresPath, QStringLiteral("a CSV file"),
                           QStringLiteral("csv"), QStringLiteral("--measures measures.csv"), QByteArray("measure,")});
    if (!options.PitchCsvPath.isEmpty() && options.PitchCsvPath != TLtasOptions::StandardOutput)
        outputs.push_back({QStringLiteral("--pitch-csv"), options.PitchCsvPath, QStringLiteral("a CSV file"),
                           QStringLiteral("csv"), QStringLiteral("--pitch-csv pitch.csv"), QByteArray("time_s,")});
    for (std::size_t a = 0; a < outputs.size(); ++a)
        for (std::size_t b = a + 1; b < outputs.size(); ++b)
            if (QFileInfo(outputs[a].Path).absoluteFilePath() == QFileInfo(outputs[b].Path).absoluteFilePath())
                throw TLtasError(QStringLiteral("%1 and %2 name the same file %3")
                                     .arg(outputs[a].Option, outputs[b].Option, outputs[a].Path),
                                 TLtasError::UsageExit);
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
                throw TLtasError(QStringLiteral("will not overwrite the input %1 with %2; %3")
                                     .arg(input, output.Kind, meant),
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
        // A CSV of the user's own, not one this command wrote.
        if (info.isFile() && !output.Header.isEmpty() && !StartsWith(output.Path, output.Header))
            throw TLtasError(QStringLiteral(
                                 "will not replace %1, which is not a CSV file this command wrote (it does not "
                                 "start with \"%2\"); give a new name")
                                 .arg(output.Path, QString::fromLatin1(output.Header)),
                             TLtasError::UsageExit);
        // Known before hours of audio are read.
        if (!info.absoluteDir().exists())
            throw TLtasError(QStringLiteral("cannot write %1: its folder does not exist").arg(output.Path));
    }
}

// Writes all of `bytes`. A write that runs out of room part way returns
// short with no error set; the next one, with the rest, fails with the
// system's reason (no space left, a file too large).
bool WriteAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = device.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// A regular file (or a new one) is replaced whole once written, so a failed
// run leaves the old one; anything else, a terminal, a pipe, a device or a
// link such as /dev/stdout, is written directly, never replaced.
void WriteOutput(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || info.isSymLink())) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(file, bytes))
            throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails for want of space is not
    // reported, and commit() then puts the cut file in place. Left
    // uncommitted, the temporary file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(file, bytes) || !file.commit())
        throw TLtasError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// To a file, or to standard output for "-".
void Write(const QString& path, const QByteArray& bytes, const QString& what)
{
    if (path == TLtasOptions::StandardOutput) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || !WriteAll(out, bytes) || !out.flush())
            throw TLtasError(QStringLiteral("cannot write %1 to standard output: %2").arg(what, out.errorString()));
        return;
    }
    WriteOutput(path, bytes);
}

void WritePng(const QString& path, const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        throw TLtasError(QStringLiteral("cannot encode the picture for %1").arg(path));
    Write(path, png, QStringLiteral("the picture"));
}

} // namespace

int RunLtas(const QStringList& arguments)
{
    try {
        const TLtasOptions options = TLtasOptions::Parse(arguments);
        if (options.Help || options.Version) {
            // In one write: a reader that stops at the first line it wants
            // (grep -q) then cannot end the command with SIGPIPE halfway.
            static std::array<char, HelpBuffer> buffer;
            std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
            if (std::fputs(qPrintable(options.Help ? LtasHelpText() : LtasVersionText()), stdout) < 0
                || std::fflush(stdout) != 0)
                throw TLtasError(QStringLiteral("cannot write to standard output"));
            return 0;
        }
        CheckOutputs(options);
        // A run that fails says only why; the reports come once all is written.
        const std::size_t shown = options.ShownPoints();
        std::vector<std::vector<double>> spectra;
        std::vector<std::size_t> bandPoints;
        std::vector<TLegendEntry> legend;
        std::vector<TVoiceMeasures> measures;
        QStringList reports;
        TPitchContour pitch; // the recording's
        for (const QString& path : options.Files) {
            TRecordingAnalysis analysis = TRecordingAnalysis::Of(path, options);
            analysis.Mean.resize(shown);
            spectra.push_back(std::move(analysis.Mean));
            bandPoints.push_back(std::min(shown, analysis.BandPoints));
            legend.push_back({QFileInfo(path).fileName(), analysis.Blocks,
                              analysis.BandPoints < shown ? TopHz(analysis.BandPoints) : 0.0});
            if (analysis.Measures)
                measures.push_back(*analysis.Measures);
            reports.append(analysis.Report);
            if (path == options.Files.front())
                pitch = std::move(analysis.Pitch);
        }
        if (!options.CsvPath.isEmpty())
            Write(options.CsvPath, LtasCsv(options.Files, spectra, bandPoints, SpectrumAnalysis::HertzPerPoint),
                  QStringLiteral("the CSV"));
        if (!options.PngPath.isEmpty())
            WritePng(options.PngPath,
                     DrawLtasChart(spectra[0], spectra.size() > 1 ? &spectra[1] : nullptr, options.PngSize, legend));
        if (!options.PitchCsvPath.isEmpty())
            Write(options.PitchCsvPath, PitchCsv(pitch), QStringLiteral("the pitch contour"));
        QString tableOnError;
        if (!measures.empty()) {
            Write(options.MeasuresPath, MeasuresCsv(options.Files, measures), QStringLiteral("the measures"));
            // On standard output only when no other output is asked for.
            const bool aloneOnOutput = options.MeasuresPath != TLtasOptions::StandardOutput && options.PngPath.isEmpty()
                && options.CsvPath.isEmpty() && options.PitchCsvPath != TLtasOptions::StandardOutput;
            QStringList names;
            for (const QString& path : options.Files)
                names.append(QFileInfo(path).fileName());
            const QString table = MeasuresTable(names, measures);
            if (aloneOnOutput)
                Write(TLtasOptions::StandardOutput, table.toUtf8(), QStringLiteral("the measures table"));
            else
                tableOnError = table;
        }
        // Only once every output is written: a run whose write failed
        // reports nothing that reads as success.
        for (const QString& report : reports)
            Report(report);
        std::fputs(qPrintable(tableOnError), stderr);
        return 0;
    } catch (const TLtasError& error) {
        Report(QString::fromStdString(error.what()));
        return error.ExitCode();
    }
}
