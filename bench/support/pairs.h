// Two programs measured in turns: both medians and their ratio from one run, so a machine that
// is busier at one moment slows both alike.
#pragma once

#include <algorithm>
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

inline double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline void print(const char* label, const char* unit, const std::vector<double>& korinto,
                  const std::vector<double>& yardstick, const char* yardstickName) {
    const double k = median(korinto), y = median(yardstick);
    std::printf("%-44s korinto %9.2f %s  %s %9.2f %s  ratio %5.2fx  difference %+.2f %s  "
                "(medians of %zu pairs)\n",
                label, k, unit, yardstickName, y, unit, y > 0 ? k / y : 0.0, k - y, unit,
                std::min(korinto.size(), yardstick.size()));
    std::fflush(stdout);
}

// Runs measure(true) for Korinto and measure(false) for the yardstick in turns, the first of each
// pair alternating, and prints both medians and their ratio. measure returns a figure, or a
// negative number when it failed, which ends the series; returns false then.
template <typename Measure>
bool compare(const char* label, const char* unit, int pairs, Measure measure,
             const char* yardstickName = "bare") {
    std::vector<double> korinto, yardstick;
    for (int i = 0; i < pairs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool ofKorinto = (side == 0) == (i % 2 == 0);
            const double figure = measure(ofKorinto);
            if (figure < 0) {
                std::printf("%s: a measurement failed\n", label);
                print(label, unit, korinto, yardstick, yardstickName);
                return false;
            }
            (ofKorinto ? korinto : yardstick).push_back(figure);
        }
    }
    print(label, unit, korinto, yardstick, yardstickName);
    return true;
}

} // namespace benchpairs
