#include "VoiceAnalysis/SincInterpolation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// One side of the sum: the samples from `first` on, `step` apart (+1 or
// -1), `count` of them; `distance` is the position's distance to the first
// and `reach` the taper's half width. sin(pi d) / (pi d) alternates in sign
// from sample to sample, so one sine serves them all, and the taper's
// cosine turns by a fixed angle: by recurrence, in two chains (the even and
// the odd samples) that run side by side.
double SideSum(std::span<const double> curve, int first, int step, int count, double distance, double reach)
{
    const double stepCos = std::cos(Pi / reach), stepSin = std::sin(Pi / reach);
    double evenCos = std::cos(Pi * distance / reach), evenSin = std::sin(Pi * distance / reach);
    double oddCos = evenCos * stepCos - evenSin * stepSin, oddSin = evenSin * stepCos + evenCos * stepSin;
    const double turnCos = stepCos * stepCos - stepSin * stepSin, turnSin = 2 * stepSin * stepCos;
    double even = 0, odd = 0;
    int k = 0;
    for (int index = first; k + 1 < count; k += 2, index += 2 * step) {
        even += curve[std::size_t(index)] * (1.0 + evenCos) / (distance + k);
        const int next = index + step;
        odd += curve[std::size_t(next)] * (1.0 + oddCos) / (distance + k + 1);
        const double nextEven = evenCos * turnCos - evenSin * turnSin;
        evenSin = evenCos * turnSin + evenSin * turnCos;
        evenCos = nextEven;
        const double nextOdd = oddCos * turnCos - oddSin * turnSin;
        oddSin = oddCos * turnSin + oddSin * turnCos;
        oddCos = nextOdd;
    }
    if (k < count) {
        const int last = first + k * step;
        even += curve[std::size_t(last)] * (1.0 + evenCos) / (distance + k);
    }
    return 0.5 * std::sin(Pi * distance) / Pi * (even - odd);
}

} // namespace

double SincInterpolate(std::span<const double> curve, double position, int depth)
{
    const int size = int(curve.size());
    if (size == 0)
        return 0;
    if (position >= size - 1)
        return curve.back();
    if (position <= 0)
        return curve.front();
    const int left = int(std::floor(position));
    if (position == left)
        return curve[std::size_t(left)];
    const int right = left + 1;
    depth = std::min({depth, right, size - right});
    if (depth <= 0)
        return curve[std::size_t(std::lround(position))];
    if (depth == 1)
        return curve[std::size_t(left)] + (position - left) * (curve[std::size_t(right)] - curve[std::size_t(left)]);
    const int first = right - depth, last = left + depth;
    return SideSum(curve, left, -1, left - first + 1, position - left, position - first + 1)
        + SideSum(curve, right, +1, last - right + 1, right - position, last - position + 1);
}

TCurvePeak ImprovedMaximum(std::span<const double> curve, int index, int depth)
{
    const int size = int(curve.size());
    if (index <= 0)
        return {0, curve.front()};
    if (index >= size - 1)
        return {double(size - 1), curve.back()};
    // Brent's minimisation of the negated curve over [index - 1, index + 1].
    const auto cost = [&](double x) { return -SincInterpolate(curve, x, depth); };
    constexpr double Golden = 0.3819660112501051; // (3 - sqrt 5) / 2
    // Relative: the square root of the double precision, below which the
    // curve is too flat at its top for its values to tell positions apart.
    constexpr double Tolerance = 1.5e-8;
    constexpr int MostSteps = 60;
    double a = index - 1.0, b = index + 1.0;
    double x = index, w = x, v = x;
    double fx = -curve[std::size_t(index)], fw = fx, fv = fx;
    double d = 0, e = 0;
    for (int step = 0; step < MostSteps; ++step) {
        const double middle = 0.5 * (a + b);
        const double tol1 = Tolerance * std::abs(x) + 1e-12, tol2 = 2 * tol1;
        if (std::abs(x - middle) <= tol2 - 0.5 * (b - a))
            break;
        bool golden = true;
        if (std::abs(e) > tol1) {
            // A parabola through x, w and v.
            double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::abs(q);
            const double previous = e;
            e = d;
            if (std::abs(p) < std::abs(0.5 * q * previous) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = middle > x ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = x >= middle ? a - x : b - x;
            d = Golden * e;
        }
        const double u = std::abs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
        const double fu = cost(u);
        if (fu <= fx) {
            (u >= x ? a : b) = x;
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    return {x, -fx};
}
