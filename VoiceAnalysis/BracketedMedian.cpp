#include "VoiceAnalysis/BracketedMedian.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Fewer values than this are selected whole: a bracket saves nothing.
constexpr std::size_t BracketFrom = 1024;
constexpr std::size_t SampleStride = 16; // one value of every 16 in the sample
// The bracket's reach each side of the sample's median, in the sample's
// standard deviations of the rank (half its root): the median falls
// outside it a few times in a hundred thousand for a random sample.
constexpr double ReachDeviations = 3;

// The bracket is cut into this many equal buckets, the inside values
// counted by bucket, and only the bucket(s) of the middle ranks ordered.
constexpr std::size_t Buckets = 64;

// The value of rank `rank` among `values` and, for an even count, the mean
// with the one of the rank below, as Of defines the median; `values` are
// reordered.
double MiddleOf(std::vector<double>& values, std::size_t rank, bool even)
{
    const auto at = values.begin() + std::ptrdiff_t(rank);
    std::nth_element(values.begin(), at, values.end());
    const double upper = *at;
    if (!even)
        return upper;
    const double lower = *std::max_element(values.begin(), at);
    return 0.5 * (lower + upper);
}

} // namespace

double TBracketedMedian::Of(std::vector<double>& values)
{
    if (values.empty())
        return 0;
    double median = 0;
    if (values.size() >= BracketFrom && inBracket(values, median))
        return median;
    return MiddleOf(values, values.size() / 2, values.size() % 2 == 0);
}

// Finds the median among the values inside the bracket when both middle
// ranks are there; false, the values untouched, otherwise.
bool TBracketedMedian::inBracket(const std::vector<double>& values, double& median)
{
    FSample.clear();
    for (std::size_t i = SampleStride / 2; i < values.size(); i += SampleStride)
        FSample.push_back(values[i]);
    const std::size_t middle = FSample.size() / 2;
    const auto reach = std::size_t(std::ceil(ReachDeviations * 0.5 * std::sqrt(double(FSample.size()))));
    if (reach >= middle || middle + reach >= FSample.size())
        return false;
    const auto lowAt = FSample.begin() + std::ptrdiff_t(middle - reach);
    const auto highAt = FSample.begin() + std::ptrdiff_t(middle + reach);
    std::nth_element(FSample.begin(), lowAt, FSample.end());
    std::nth_element(lowAt + 1, highAt, FSample.end());
    const double low = *lowAt, high = *highAt;

    FInside.resize(values.size());
    std::size_t below = 0, inside = 0, above = 0;
    // Without branches on the values: each one is written, and kept only
    // when it lies inside.
    for (const double value : values) {
        below += std::size_t(value < low);
        above += std::size_t(value > high);
        FInside[inside] = value;
        inside += std::size_t(value >= low) & std::size_t(value <= high);
    }
    const std::size_t half = values.size() / 2;
    const bool even = values.size() % 2 == 0;
    const std::size_t lowestRank = even ? half - 1 : half;
    if (below + inside + above != values.size() || below > lowestRank || half >= below + inside)
        return false;
    FInside.resize(inside);
    median = middleByBuckets(half - below, even, low, high);
    return true;
}

// As MiddleOf on FInside, all within low .. high, with only the values of
// the buckets that hold the middle ranks ordered: a value's bucket rises
// with the value (the rounded steps of its reckoning never fall), so each
// bucket's values lie between those of the buckets either side.
double TBracketedMedian::middleByBuckets(std::size_t rank, bool even, double low, double high)
{
    if (!(high > low))
        return MiddleOf(FInside, rank, even);
    const double scale = double(Buckets) / (high - low);
    const auto bucket = [low, scale](double value) { return std::min(Buckets, std::size_t((value - low) * scale)); };
    std::array<std::size_t, Buckets + 1> counts{};
    for (const double value : FInside)
        ++counts[bucket(value)];
    const std::size_t lowestRank = even ? rank - 1 : rank;
    std::size_t first = 0, before = 0;
    while (before + counts[first] <= lowestRank)
        before += counts[first++];
    std::size_t last = first, through = before + counts[first];
    while (through <= rank)
        through += counts[++last];
    FSelected.resize(FInside.size());
    std::size_t selected = 0;
    for (const double value : FInside) {
        const std::size_t at = bucket(value);
        FSelected[selected] = value;
        selected += std::size_t(at >= first) & std::size_t(at <= last);
    }
    FSelected.resize(selected);
    return MiddleOf(FSelected, rank - before, even);
}
