#pragma once

#include <vector>

// The median of a set of values, exactly as a full selection finds it but
// cheaper for thousands of them (a trend line's pair slopes): a bracket is
// found among an evenly spread sample of the values, the values are counted
// against it, and only those inside it are ordered. Where the median falls
// outside it (rare; also values that are not numbers) the whole set is
// selected.
class TBracketedMedian
{
public:
    // The median of `values`, reordering them; the mean of the middle two
    // of an even count.
    double Of(std::vector<double>& values);

private:
    bool inBracket(const std::vector<double>& values, double& median);
    double middleByBuckets(std::size_t rank, bool even, double low, double high);

    std::vector<double> FSample;
    std::vector<double> FInside;   // the values within the bracket
    std::vector<double> FSelected; // those of its buckets that hold the middle
};
