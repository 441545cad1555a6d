// Two programs measured in turns: both medians, and the median of the ratios of each pair with
// their spread, so a machine that is busier at one moment slows both sides of a pair alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace benchpairs {

// 21 pairs unless a benchmark asks for more, or $BENCH_PAIRS (fewer only to try a change out
// quickly).
inline int pairCount(int usual = 21) {
    const char* given = std::getenv("BENCH_PAIRS");
    const int n = given ? std::atoi(given) : 0;
    return n > 0 ? n : usual;
}

// The value below which the given fraction of the values lie, interpolated between neighbours.
inline double quantile(std::vector<double> values, double fraction) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const double at = fraction * double(values.size() - 1);
    const size_t below = size_t(std::floor(at));
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

inline double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

// What a series of pairs gives: Korinto's and the peer's medians, and the median of the ratios
// of each pair (Korinto's figure over the peer's) with its middle half.
struct Result {
    double korinto = -1, peer = -1;
    double ratio = -1, ratioLow = -1, ratioHigh = -1;
    size_t pairs = 0;
    std::vector<double> korintoFigures, peerFigures; // the series, pair by pair
    bool ok = false;
    operator bool() const { return ok; } // NOLINT: series end in allOk &= compare(...)
};

// The pairs are the figures of the same index in both series.
inline Result summarise(const std::vector<double>& korinto, const std::vector<double>& peer) {
    Result r;
    r.pairs = std::min(korinto.size(), peer.size());
    std::vector<double> ratios;
    for (size_t i = 0; i < r.pairs; ++i)
        if (peer[i] > 0) ratios.push_back(korinto[i] / peer[i]);
    r.korinto = median(korinto);
    r.peer = median(peer);
    r.ratio = median(ratios);
    r.ratioLow = quantile(ratios, 0.25);
    r.ratioHigh = quantile(ratios, 0.75);
    r.korintoFigures = korinto;
    r.peerFigures = peer;
    r.ok = r.pairs > 0;
    return r;
}

// The median of the differences of each pair (Korinto's figure less the peer's).
inline double medianDifference(const Result& r) {
    std::vector<double> differences;
    for (size_t i = 0; i < r.pairs; ++i)
        differences.push_back(r.korintoFigures[i] - r.peerFigures[i]);
    return median(differences);
}

// A line for a figure whose target is a limit of its own rather than a ratio: it holds when the
// figure is at most the limit.
inline bool printLimit(const char* label, double figure, const char* unit, double limit) {
    const bool held = figure >= 0 && figure <= limit;
    std::printf("%-50s %9.2f %s  target at most %.0f %s %s\n", label, figure, unit, limit, unit,
                held ? "holds" : "MISSED");
    std::fflush(stdout);
    return held;
}

// One line: the medians, the median ratio with its middle half, and the target when one is given
// (a ratio at most target reads "holds").
inline Result print(const char* label, const char* unit, const std::vector<double>& korinto,
                    const std::vector<double>& peer, const char* peerName, double target = 0) {
    const Result r = summarise(korinto, peer);
    std::printf("%-50s korinto %9.2f %s  %s %9.2f %s  ratio %5.3f (middle half %5.3f-%5.3f, "
                "%zu pairs)",
                label, r.korinto, unit, peerName, r.peer, unit, r.ratio, r.ratioLow, r.ratioHigh,
                r.pairs);
    if (target > 0) std::printf("  target %.2f %s", target, r.ratio <= target ? "holds" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
    return r;
}

// Runs measure(true) for Korinto and measure(false) for the peer in turns, the first of each pair
// alternating, and prints as print does. measure returns a figure, or a negative number when it
// failed, which ends the series (the result is then not ok).
template <typename Measure>
Result compare(const char* label, const char* unit, int pairs, Measure measure,
               const char* peerName = "bare", double target = 0) {
    std::vector<double> korinto, peer;
    for (int i = 0; i < pairs; ++i) {
        double figures[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            const bool ofKorinto = (side == 0) == (i % 2 == 0);
            const double figure = measure(ofKorinto);
            if (figure < 0) {
                std::printf("%s: a measurement failed\n", label);
                Result r = print(label, unit, korinto, peer, peerName, target);
                r.ok = false;
                return r;
            }
            figures[ofKorinto ? 0 : 1] = figure;
        }
        korinto.push_back(figures[0]);
        peer.push_back(figures[1]);
    }
    return print(label, unit, korinto, peer, peerName, target);
}

} // namespace benchpairs
