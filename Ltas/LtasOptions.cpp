/*
 * Turns the command line into one TLtasOptions, or throws a TLtasError with the usage exit at the
 * first thing it can't accept. Parse walks the arguments once, passing each option's value to a
 * small parser that checks its form and range. After the loop it checks what depends on several
 * options together, so their order on the line doesn't matter there. Those checks have an order of
 * their own, because some of them fill in defaults that an earlier check must not see.
 */
#include "Ltas/LtasOptions.h"

#include "Ltas/FileName.h"
#include "Ltas/LtasError.h"
#include "Spectrum/SpectrumAnalysis.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr int LargestSide = 10000; // pixels; bounds the picture's memory
constexpr int MostJobs = 1024;     // takes analysed at once; far more than cores anywhere

// Builds the error and leaves the throw to the caller, so that each parser shows plainly where it
// stops.
TLtasError UsageError(const QString& message)
{
    return TLtasError(message, TLtasError::UsageExit);
}

double ParseSeconds(const QString& option, const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        throw UsageError(QStringLiteral("%1 needs a time in seconds, 0 or more, not \"%2\"").arg(option, text));
    return value;
}

TLtasGate ParseGate(const QString& text)
{
    // The word start picks the StartUp rule, where the 0 is just a filler. A number picks Given
    // and becomes the level, so "--gate 0" and "--gate start" give different gates.
    if (text == QLatin1String("start"))
        return {TLtasGate::TRule::StartUp, 0};
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw UsageError(QStringLiteral("--gate needs a whole number, 0 or more, or start, not \"%1\"").arg(text));
    return {TLtasGate::TRule::Given, double(value)};
}

TLtasMean ParseMean(const QString& text)
{
    if (text == QLatin1String("power"))
        return TLtasMean::Power;
    if (text == QLatin1String("amplitude"))
        return TLtasMean::Amplitude;
    throw UsageError(QStringLiteral("--average needs power or amplitude, not \"%1\"").arg(text));
}

// The number of channels in the recording isn't known here, so just the lower bound is checked. 0
// is refused because Channel uses it for the mean of all channels, which is what leaving the
// option out gives.
int ParseChannel(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        throw UsageError(QStringLiteral("--channel needs a channel number, 1 or more, not \"%1\"").arg(text));
    return value;
}

QSize ParseSize(const QString& text)
{
    // At most five digits a side keeps toInt from overflowing; the limit itself is tested below.
    // "1200x600" gives 1200 and 600, while "100000x600" doesn't match at all.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // Text that doesn't match becomes 0 by 0, so bad form and a bad range end in the same message.
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width < 1 || height < 1 || width > LargestSide || height > LargestSide)
        throw UsageError(
            QStringLiteral("--size needs WIDTHxHEIGHT in pixels, 1 to %1 each, not \"%2\"").arg(LargestSide).arg(text));
    return {width, height};
}

int ParseJobs(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // 0 is refused although Jobs uses it for one per core: that is the default, and Parse takes a
    // Jobs above 0 as the sign that --jobs was given.
    if (!ok || value < 1 || value > MostJobs)
        throw UsageError(
            QStringLiteral("--jobs needs a number of takes at once, 1 to %1, not \"%2\"").arg(MostJobs).arg(text));
    return value;
}

// The measures a trend can draw: those with a number, by their CSV names.
QStringList DrawableMeasureNames()
{
    QStringList names;
    // Leaves out the same measure that ParseTrendMeasures refuses, so the error message offers
    // names that will be accepted.
    for (int index = 0; index < TVoiceMeasures::Count; ++index)
        if (index != TVoiceMeasures::PitchNote)
            names.append(QString::fromLatin1(TVoiceMeasures::Info[std::size_t(index)].Name));
    return names;
}

// Turns "A,B" into indexes into TVoiceMeasures::Info, in the order given. Each name either yields
// an index or throws, and split returns at least one piece, so the result is never empty. Parse
// relies on that to tell whether --trend-measures was given.
std::vector<int> ParseTrendMeasures(const QString& text)
{
    std::vector<int> indexes;
    for (const QString& name : text.split(QLatin1Char(','))) {
        int found = -1;
        for (int index = 0; index < TVoiceMeasures::Count; ++index)
            if (name.trimmed() == QLatin1String(TVoiceMeasures::Info[std::size_t(index)].Name))
                found = index;
        // Tested before the general failure, because this name does exist and deserves a message
        // of its own.
        if (found == TVoiceMeasures::PitchNote)
            throw UsageError(QStringLiteral("--trend-measures: %1 is a note's name, not a number to draw; take "
                                            "f0_median_hz")
                                 .arg(name));
        if (found < 0)
            throw UsageError(QStringLiteral("--trend-measures: no measure \"%1\"; there are %2")
                                 .arg(name, DrawableMeasureNames().join(QLatin1Char(','))));
        // A repeated measure keeps its first place: "A,B,A" gives A and B.
        if (std::find(indexes.begin(), indexes.end(), found) == indexes.end())
            indexes.push_back(found);
    }
    return indexes;
}

// The many-takes outputs: a table and a trend, no spectrum or template.
void CheckManyTakes(TLtasOptions& options)
{
    if (!options.PngPath.isEmpty() || !options.CsvPath.isEmpty() || !options.MeasuresPath.isEmpty()
        || !options.ReportPath.isEmpty())
        throw UsageError(QStringLiteral("--table and --trend give one row per take; --png, --csv, --measures and "
                                        "--report are for one recording and its template, in a run of their own"));
    // Lower case lets "TREND.PDF" pass. A name without a suffix is refused, and so is "-", which
    // means the trend can't go to standard output.
    const QString suffix = QFileInfo(options.TrendPath).suffix().toLower();
    if (!options.TrendPath.isEmpty() && suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        throw UsageError(
            QStringLiteral("--trend needs a name ending in .png or .pdf, not \"%1\"").arg(options.TrendPath));
    // An empty list stands for all the measures that have a number. It is filled even when just
    // --table was given, so Parse must test --trend-measures against --trend before it calls this.
    if (options.TrendMeasures.empty())
        for (int index = 0; index < TVoiceMeasures::Count; ++index)
            if (index != TVoiceMeasures::PitchNote)
                options.TrendMeasures.push_back(index);
}

// "LOW-HIGH" in Hz: a floor from which a window of three periods still
// fits a short recording, and a ceiling above it.
std::pair<double, double> ParsePitchRange(const QString& text)
{
    constexpr double LowestFloor = 20, HighestCeiling = 8000; // Hz; the ceiling is the 16 kHz signal's Nyquist
    const QStringList parts = text.split(QLatin1Char('-'));
    bool lowOk = false, highOk = false;
    // Unless there are exactly two parts both flags stay false and the text is refused. "75-500"
    // gives 75 and 500, but "-75-500" splits into three parts.
    const double low = parts.size() == 2 ? parts[0].toDouble(&lowOk) : 0;
    const double high = parts.size() == 2 ? parts[1].toDouble(&highOk) : 0;
    // The comparisons are written as "not (a >= b)" so that a NaN, which fails each comparison, is
    // refused too. "20-8000" passes since both limits are included; "100-100" fails since the
    // ceiling must lie above the floor.
    if (!lowOk || !highOk || !(low >= LowestFloor) || !(high > low) || !(high <= HighestCeiling))
        throw UsageError(QStringLiteral("--pitch-range needs LOW-HIGH in Hz, %1 <= LOW < HIGH <= %2, not \"%3\"")
                             .arg(LowestFloor)
                             .arg(HighestCeiling)
                             .arg(text));
    return {low, high};
}

} // namespace

TLtasOptions TLtasOptions::Parse(const QStringList& arguments)
{
    TLtasOptions options;
    bool optionsEnded = false;
    QStringList given;        // the options seen so far, each once
    QString lastOutputOption; // the last output option and the name it took
    QString lastOutputName;
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        // Handled ahead of the file test, which would reject it as an unknown option with a single
        // dash.
        if (!optionsEnded && argument == QLatin1String("-h")) {
            options.Help = true;
            continue;
        }
        // After "--" each argument is a file, even one that starts with a dash. Before it, a lone
        // "-" is kept as a file name, while "-x" is an error rather than a missing file later on.
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-"))
                throw UsageError(QStringLiteral("unknown option %1 (see --help)").arg(argument));
            options.Files.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // --name=value is the same as --name value.
        std::optional<QString> attached;
        // Splits at the first equals sign, so "--png=a=b.png" gives the option "--png" and the
        // value "a=b.png". The value is copied out before the name is cut, and argument is a copy,
        // so the caller's list stays whole.
        if (const auto equals = argument.indexOf(QLatin1Char('=')); equals > 0) {
            attached = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        // Taking the next argument moves the loop's own i, so that it isn't read again as a file
        // or an option. Call this once per option at most. The argument is taken whatever it looks
        // like, which lets "-" name standard output.
        const auto value = [&]() -> QString {
            if (attached)
                return *attached;
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 needs a value (see --help)").arg(argument));
            return arguments[++i];
        };
        const auto noValue = [&] {
            if (attached)
                throw UsageError(QStringLiteral("%1 takes no value").arg(argument));
        };
        // The second would silently win over the first.
        if (given.contains(argument) && argument != QLatin1String("--help"))
            throw UsageError(QStringLiteral("%1 is given twice; give it once").arg(argument));
        // The name is stored without its "=value" part, so "--csv=a --csv b" is caught as well.
        given.append(argument);
        // Used by each option that names an output, so that a run left without an input can tell
        // which option swallowed the recording.
        const auto outputName = [&] {
            lastOutputOption = argument;
            lastOutputName = value();
            return lastOutputName;
        };
        if (argument == QLatin1String("--help")) {
            noValue();
            options.Help = true;
        } else if (argument == QLatin1String("--version")) {
            noValue();
            options.Version = true;
        } else if (argument == QLatin1String("--8000")) {
            noValue();
            options.Wide = true;
        } else if (argument == QLatin1String("--png")) {
            options.PngPath = outputName();
        } else if (argument == QLatin1String("--size")) {
            options.PngSize = ParseSize(value());
        } else if (argument == QLatin1String("--csv")) {
            options.CsvPath = outputName();
        } else if (argument == QLatin1String("--measures")) {
            options.MeasuresPath = outputName();
        } else if (argument == QLatin1String("--report")) {
            options.ReportPath = outputName();
        } else if (argument == QLatin1String("--table")) {
            options.TablePath = outputName();
        } else if (argument == QLatin1String("--trend")) {
            options.TrendPath = outputName();
        } else if (argument == QLatin1String("--trend-measures")) {
            options.TrendMeasures = ParseTrendMeasures(value());
        } else if (argument == QLatin1String("--jobs")) {
            options.Jobs = ParseJobs(value());
        } else if (argument == QLatin1String("--pitch-csv")) {
            options.PitchCsvPath = outputName();
        } else if (argument == QLatin1String("--pitch-range")) {
            options.PitchRange = ParsePitchRange(value());
        } else if (argument == QLatin1String("--channel")) {
            options.Channel = ParseChannel(value());
        } else if (argument == QLatin1String("--chart-average")) {
            noValue();
            options.ChartAverage = true;
        } else if (argument == QLatin1String("--from")) {
            options.FromSeconds = ParseSeconds(argument, value());
        } else if (argument == QLatin1String("--to")) {
            options.ToSeconds = ParseSeconds(argument, value());
        } else if (argument == QLatin1String("--gate")) {
            options.Gate = ParseGate(value());
        } else if (argument == QLatin1String("--average")) {
            options.Mean = ParseMean(value());
        } else {
            throw UsageError(QStringLiteral("unknown option %1 (see --help)").arg(argument));
        }
    }
    // Returned before the checks on files, so --help works alone. A bad option or value anywhere
    // on the line still throws, as the loop has already run to its end.
    if (options.Help || options.Version)
        return options;
    // An existing file taken as an output's name was most likely the recording.
    std::error_code error;
    // For "--png voice.wav" the recording becomes the PNG's name and no file is left. Stopping
    // here names the mix-up. The error argument makes the file test return false on failure
    // instead of throwing.
    if (options.Files.isEmpty() && !lastOutputName.isEmpty()
        && std::filesystem::is_regular_file(FileName::Path(lastOutputName), error))
        throw UsageError(QStringLiteral("no input file: %1 was taken as the output of %2; give the output's name, "
                                        "then the recording (see --help)")
                             .arg(lastOutputName, lastOutputOption));
    if (options.Files.isEmpty())
        throw UsageError(QStringLiteral("no input file (see --help)"));
    // Must come before CheckManyTakes, which fills TrendMeasures with defaults: after it, a plain
    // --table run would look as if --trend-measures had been given.
    if (!options.TrendMeasures.empty() && options.TrendPath.isEmpty())
        throw UsageError(QStringLiteral("--trend-measures chooses what --trend draws; give --trend FILE.png too"));
    if (options.Jobs > 0 && !options.ManyTakes())
        throw UsageError(QStringLiteral("--jobs is for the takes of --table and --trend"));
    if (options.ManyTakes())
        CheckManyTakes(options);
    else if (options.Files.size() > 2)
        throw UsageError(QStringLiteral("at most two input files, a recording and a template; a table of many takes "
                                        "with --table (see --help)"));
    // Asking for the pitch contour alone counts as an output, so it doesn't bring the CSV along.
    if (!options.ManyTakes() && options.PngPath.isEmpty() && options.CsvPath.isEmpty() && options.MeasuresPath.isEmpty()
        && options.ReportPath.isEmpty() && options.PitchCsvPath.isEmpty())
        options.CsvPath = StandardOutput;
    // Two outputs on one stream would run into each other. Each comparison counts as 0 or 1, so
    // "--png - --csv -" adds up to 2 and is refused.
    if (int(options.PngPath == StandardOutput) + int(options.CsvPath == StandardOutput)
            + int(options.MeasuresPath == StandardOutput) + int(options.ReportPath == StandardOutput)
            + int(options.PitchCsvPath == StandardOutput)
        > 1)
        throw UsageError(QStringLiteral("only one output can go to standard output (-)"));
    // FromSeconds is 0 unless given, so "--to 0" is refused even without --from. An unset
    // ToSeconds has nothing to compare.
    if (options.ToSeconds && *options.ToSeconds <= options.FromSeconds)
        throw UsageError(QStringLiteral("empty range: --to %1 is not after --from %2")
                             .arg(*options.ToSeconds)
                             .arg(options.FromSeconds));
    return options;
}

std::size_t TLtasOptions::ShownPoints() const
{
    return Wide ? SpectrumAnalysis::WidePoints : SpectrumAnalysis::NarrowPoints;
}

QSize TLtasOptions::PictureSize() const
{
    // A default QSize is invalid, and ParseSize never returns a side below 1, so valid means that
    // --size was given.
    if (PngSize.isValid())
        return PngSize;
    return ChartAverage ? ChartSize : DecibelSize;
}
