/*
 * Runs the whole command, from its arguments to its exit code. RunLtas parses the options, answers
 * help and version at once, and passes a run over many takes to RunManyTakes. Both ways of running
 * keep one order: register the outputs with functions that make their bytes, check them, analyse
 * the files, write everything, and only then report. Those functions hold references to local
 * containers that are still empty when they are registered, so they must not be called before the
 * analysis has filled them. Failures travel as TLtasError up to RunLtas, which turns them into one
 * line and an exit code.
 */
#include "Ltas/LtasCommand.h"

#include "Ltas/FileName.h"
#include "Ltas/LtasChart.h"
#include "Ltas/LtasCsv.h"
#include "Ltas/LtasError.h"
#include "Ltas/LtasHelp.h"
#include "Ltas/LtasOptions.h"
#include "Ltas/LtasReport.h"
#include "Ltas/MeasuresText.h"
#include "Ltas/OutputSet.h"
#include "Ltas/PitchCsv.h"
#include "Ltas/ProgressLine.h"
#include "Ltas/RecordingAnalysis.h"
#include "Ltas/SpectrumPicture.h"
#include "Ltas/TakeAnalysis.h"
#include "Ltas/TakeTable.h"
#include "Ltas/TrendChart.h"
#include "Spectrum/SpectrumAnalysis.h"
#include "desktop/Terminal.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

void Report(const QString& line)
{
    // The names in it as the bytes they were given in.
    std::fputs(FileName::Bytes(QStringLiteral("vorlena-ltas: %1\n").arg(line)).constData(), stderr);
}

constexpr std::size_t HelpBuffer = 1 << 16; // bytes, more than the help text, less than a pipe holds

// The last field repeats how LtasCsv's text begins, its first heading and the comma before the
// first name, so a change to that header row has to be made here too.
const TOutputKind CsvKind{QStringLiteral("a CSV file"),
                          {QStringLiteral("csv")},
                          QStringLiteral("--csv ltas.csv"),
                          QByteArray("frequency_hz,")};
const TOutputKind MeasuresKind{QStringLiteral("a CSV file"),
                               {QStringLiteral("csv")},
                               QStringLiteral("--measures measures.csv"),
                               QByteArray("measure,")};
const TOutputKind PitchCsvKind{QStringLiteral("a CSV file"),
                               {QStringLiteral("csv")},
                               QStringLiteral("--pitch-csv pitch.csv"),
                               QByteArray("time_s,")};
const TOutputKind PngKind{QStringLiteral("a PNG picture"),
                          {QStringLiteral("png")},
                          QStringLiteral("--png chart.png"),
                          {}};
const TOutputKind ReportKind{QStringLiteral("a PDF document or PNG picture"),
                             {QStringLiteral("pdf"), QStringLiteral("png")},
                             QStringLiteral("--report report.pdf"),
                             {}};
const TOutputKind TableCsvKind{QStringLiteral("a CSV file"),
                               {QStringLiteral("csv")},
                               QStringLiteral("--table takes.csv"),
                               QByteArray("take,")};
const TOutputKind TrendKind{QStringLiteral("a PNG picture or PDF document"),
                            {QStringLiteral("png"), QStringLiteral("pdf")},
                            QStringLiteral("--trend trend.png"),
                            {}};
// No extensions, example or opening bytes: this table is registered for standard output and not
// for a path the user names.
const TOutputKind TableKind{QStringLiteral("the measures table"), {}, {}, {}};

// Encodes in memory, so a failure here leaves no half-written file behind; the path serves the
// message alone.
QByteArray EncodePng(const QString& path, const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        throw TLtasError(QStringLiteral("cannot encode the picture for %1").arg(path));
    return png;
}

// The trend of each chosen measure over the takes that have a row.
QByteArray TrendOf(const TLtasOptions& options, const std::vector<TTakeOutcome>& takes)
{
    QStringList names;
    std::vector<TTrendSeries> series;
    // series[s] belongs to options.TrendMeasures[s]; the loop over the takes relies on the two
    // sharing an index.
    for (const int index : options.TrendMeasures) {
        const TVoiceMeasures::TInfo& info = TVoiceMeasures::Info[std::size_t(index)];
        series.push_back({QString::fromLatin1(info.Label), info.Decimals, {}});
    }
    for (const TTakeOutcome& take : takes) {
        // Skipped for the names and the values alike, so that the names and each series keep the
        // same length.
        if (!take.Analysis)
            continue;
        names.append(take.Path);
        // A take that was read but has no measures still adds an empty value to each series.
        // Leaving it out would shift the values of later takes onto the wrong names.
        for (std::size_t s = 0; s < series.size(); ++s)
            series[s].Values.push_back(take.Analysis->Measures
                                           ? take.Analysis->Measures->Values[std::size_t(options.TrendMeasures[s])]
                                           : std::nullopt);
    }
    const TTrendChart chart(names, std::move(series));
    // Whatever does not fit the PNG kind becomes a PDF.
    QByteArray bytes = !PngKind.Fits(options.TrendPath) ? chart.Pdf() : chart.Png(TTrendChart::DefaultWidth);
    if (bytes.isEmpty())
        throw TLtasError(QStringLiteral("cannot encode the trend for %1").arg(options.TrendPath));
    return bytes;
}

// Many takes at once: the table and the trend of those that could be read;
// each that could not is named as soon as it fails, and again at the end.
int RunManyTakes(const TLtasOptions& options)
{
    // Declared ahead of the outputs, whose functions refer to it, so it outlives them.
    std::vector<TTakeOutcome> takes;
    TOutputSet outputs;
    if (!options.TablePath.isEmpty())
        outputs.Add(QStringLiteral("--table"), TableCsvKind, options.TablePath, QStringLiteral("the table"),
                    [&] { return TakeTableCsv(takes); });
    if (!options.TrendPath.isEmpty())
        outputs.Add(QStringLiteral("--trend"), TrendKind, options.TrendPath, QStringLiteral("the trend"),
                    [&] { return TrendOf(options, takes); });
    // Stands before the analysis, so that an output refused here does not cost the time of reading
    // the takes.
    outputs.Check(options.Files);
    const bool showProgress = StandardErrorIsTerminal();
    const qsizetype count = options.Files.size();
    std::optional<TProgressLine> progress;
    // Changes progress and writes to standard error without a lock, so calls to it must not
    // overlap. The takes vector is not yet assigned while this runs; the outcome has to come from
    // the argument.
    const auto onFinished = [&](const TTakeOutcome& take, std::size_t finished) {
        if (!take.Analysis) {
            progress.reset(); // wiped, so the reason starts a line of its own
            Report(take.Failure);
        }
        if (showProgress) {
            // Made on the first call, and again after a failure has wiped the line.
            if (!progress)
                progress.emplace(QStringLiteral("%1 takes").arg(count));
            // The share of takes finished, failed ones included: 3 of 12 show as 0.25.
            progress->Show(double(finished) / double(count));
        }
    };
    takes = TTakeAnalysis::Analyse(options.Files, options, options.Jobs, onFinished);
    // Wiped before anything below can write to standard error.
    progress.reset();
    QStringList failed;
    for (const TTakeOutcome& take : takes)
        if (!take.Analysis)
            failed.append(take.Path);
    // Thrown before WriteAll, so a run without a single usable take writes no table and no trend.
    if (failed.size() == count)
        throw TLtasError(count == 1 ? QStringLiteral("the take could not be analysed")
                                    : QStringLiteral("none of the %1 takes could be analysed").arg(count));
    outputs.WriteAll();
    for (const TTakeOutcome& take : takes)
        if (take.Analysis)
            for (const QString& report : take.Analysis->Report)
                Report(report);
    if (failed.isEmpty())
        return 0;
    Report(QStringLiteral("%1 of %2 takes could not be analysed and have no row: %3")
               .arg(failed.size())
               .arg(count)
               .arg(failed.join(QStringLiteral(", "))));
    // A partial success still exits with 1: if 2 of 5 takes fail, the outputs are written from the
    // other 3, and a script can tell from the code that some are absent.
    return TLtasError::FailureExit;
}

} // namespace

// Only TLtasError is caught here; any other exception passes through to the caller.
int RunLtas(const QStringList& arguments)
{
    try {
        const TLtasOptions options = TLtasOptions::Parse(arguments);
        if (options.Help || options.Version) {
            // In one write: a reader that stops at the first line it wants
            // (grep -q) then cannot end the command with SIGPIPE halfway.
            static std::array<char, HelpBuffer> buffer;
            // The buffer is static because stdout goes on using it after this function returns, up
            // to the flush at exit.
            std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
            // With full buffering fputs may merely fill the buffer, so a closed or full output can
            // first show in the flush. Both results are needed.
            if (std::fputs(qPrintable(options.Help ? LtasHelpText() : LtasVersionText()), stdout) < 0
                || std::fflush(stdout) != 0)
                throw TLtasError(QStringLiteral("cannot write to standard output"));
            return 0;
        }
        if (options.ManyTakes())
            return RunManyTakes(options);
        // A run that fails says only why; the reports come once all is written.
        const std::size_t shown = options.ShownPoints();
        // These containers are filled file by file in the loop below. The output functions refer
        // to them, so they are declared before the outputs and must stay in place until WriteAll
        // is done.
        std::vector<TRecordingAnalysis> analyses;
        std::vector<std::vector<double>> spectra;
        std::vector<std::size_t> bandPoints;
        std::vector<TSpectrumTrace> traces;
        std::vector<TVoiceMeasures> measures;
        QStringList reports;
        QStringList names;
        // Names without their directories label the pictures, the report and the printed table;
        // the CSV outputs get the paths as given.
        for (const QString& path : options.Files)
            names.append(QFileInfo(path).fileName());
        TOutputSet outputs;
        if (!options.PngPath.isEmpty())
            outputs.Add(QStringLiteral("--png"), PngKind, options.PngPath, QStringLiteral("the picture"), [&] {
                // ChartAverage picks the program's own chart, otherwise the spectrum picture,
                // whose frequency axis ends at the points shown times the hertz per point.
                return EncodePng(options.PngPath,
                                 options.ChartAverage
                                     ? DrawLtasChart(traces, options.PictureSize())
                                     : TSpectrumPicture::Draw(traces, double(shown) * SpectrumAnalysis::HertzPerPoint,
                                                              options.PictureSize()));
            });
        if (!options.CsvPath.isEmpty())
            outputs.Add(QStringLiteral("--csv"), CsvKind, options.CsvPath, QStringLiteral("the CSV"),
                        [&] { return LtasCsv(options.Files, spectra, bandPoints, SpectrumAnalysis::HertzPerPoint); });
        if (!options.ReportPath.isEmpty())
            outputs.Add(QStringLiteral("--report"), ReportKind, options.ReportPath, QStringLiteral("the report"), [&] {
                // A device such as /dev/stdout gets a PDF.
                const TLtasReport report(names, analyses, shown);
                return PngKind.Fits(options.ReportPath) ? EncodePng(options.ReportPath, report.Png()) : report.Pdf();
            });
        // The recording's contour; the template's goes into the report only.
        if (!options.PitchCsvPath.isEmpty())
            outputs.Add(QStringLiteral("--pitch-csv"), PitchCsvKind, options.PitchCsvPath,
                        QStringLiteral("the pitch contour"), [&] { return PitchCsv(analyses.front().Pitch); });
        // The table on standard output only when no other output is asked
        // for, else on standard error.
        const bool tableAloneOnOutput = !options.MeasuresPath.isEmpty()
            && options.MeasuresPath != TLtasOptions::StandardOutput && options.PngPath.isEmpty()
            && options.CsvPath.isEmpty() && options.ReportPath != TLtasOptions::StandardOutput
            && options.PitchCsvPath != TLtasOptions::StandardOutput;
        if (!options.MeasuresPath.isEmpty())
            outputs.Add(QStringLiteral("--measures"), MeasuresKind, options.MeasuresPath,
                        QStringLiteral("the measures"), [&] { return MeasuresCsv(options.Files, measures); });
        // With --measures m.csv and --report r.pdf as the only outputs, the table goes to standard
        // output. A --csv or --png path moves it to standard error, even when that path is an
        // ordinary file.
        if (tableAloneOnOutput)
            outputs.Add({}, TableKind, TLtasOptions::StandardOutput, QStringLiteral("the measures table"),
                        [&] { return FileName::Bytes(MeasuresTable(names, measures)); });
        // Comes after the last Add, so that it covers all the outputs, and before the first file
        // is analysed.
        outputs.Check(options.Files);
        // One entry per file goes into spectra, bandPoints, traces and analyses, in the order of
        // options.Files; the recording is first, and the pitch CSV relies on that.
        for (std::size_t file = 0; file < std::size_t(options.Files.size()); ++file) {
            TRecordingAnalysis analysis = TRecordingAnalysis::Of(options.Files[qsizetype(file)], options);
            // Brings each mean to the same length, as LtasCsv needs: it takes the number of points
            // from the first column and indexes the others with it.
            analysis.Mean.resize(shown);
            spectra.push_back(analysis.Mean);
            // Capped, because a recording's band may reach beyond the points shown: 512 band
            // points with 256 shown give 256.
            bandPoints.push_back(std::min(shown, analysis.BandPoints));
            traces.push_back(
                {names[qsizetype(file)], analysis.Mean, bandPoints.back(), analysis.Pitch.VoicedSeconds()});
            if (analysis.Measures)
                measures.push_back(*analysis.Measures);
            reports.append(analysis.Report);
            // Moved last, since the lines above still read from it.
            analyses.push_back(std::move(analysis));
        }
        outputs.WriteAll();
        // Empty when there is nothing to show or the table already went to standard output; the
        // fputs below then writes nothing.
        const QString tableOnError = measures.empty() || tableAloneOnOutput ? QString()
                                                                            : MeasuresTable(names, measures);
        // Only once every output is written: a run whose write failed
        // reports nothing that reads as success.
        for (const QString& report : reports)
            Report(report);
        std::fputs(FileName::Bytes(tableOnError).constData(), stderr);
        return 0;
    } catch (const TLtasError& error) {
        // Errors in the arguments arrive here as well, as Parse runs inside the try; the exit code
        // is the one the error carries.
        Report(error.Text());
        return error.ExitCode();
    }
}
