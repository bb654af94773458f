#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

// The console report, followed by the ratios of benchmark times asked for, each printed once
// both of its benchmarks have run in this process. With repetitions the median stands for
// a benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string numerator, denominator, label;
    };
    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) m_medians.insert(name);
            if (median || (run.run_type == Run::RT_Iteration && !m_medians.count(name)))
                m_time[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : m_ratios) {
            const auto n = m_time.find(r.numerator), d = m_time.find(r.denominator);
            if (n == m_time.end() || d == m_time.end()) continue;
            std::printf("%s: %.2f\n", r.label.c_str(), n->second / d->second);
        }
    }

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_time;
    std::set<std::string> m_medians;
};

}  // namespace bench_support
