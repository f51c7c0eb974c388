#include "compare.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Pair {
    double ours = -1;
    double reference = -1;
    bool ours_is_median = false;
    bool reference_is_median = false;
    std::string error; // the first error a side reported
};

std::vector<std::string>& order()
{
    static std::vector<std::string> names;
    return names;
}

std::map<std::string, Pair>& results()
{
    static std::map<std::string, Pair> pairs;
    return pairs;
}

// Records the time per iteration of every paired run while printing the usual table.
class PairReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            // With repetitions the median stands for the pair; a single run stands for itself.
            bool const median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && run.run_type != Run::RT_Iteration && !median)
                continue;
            std::string name = run.run_name.function_name;
            auto slash = name.rfind('/');
            if (slash == std::string::npos)
                continue;
            auto base = name.substr(0, slash);
            auto side = name.substr(slash + 1);
            auto found = results().find(base);
            if (found == results().end() || (side != "ours" && side != "reference"))
                continue;
            auto& pair = found->second;
            if (run.error_occurred) {
                if (pair.error.empty())
                    pair.error = side + ": " + run.error_message;
                continue;
            }
            bool const ours = side == "ours";
            double& slot = ours ? pair.ours : pair.reference;
            bool& from_median = ours ? pair.ours_is_median : pair.reference_is_median;
            if (median || !from_median) {
                slot = run.GetAdjustedRealTime();
                from_median = median;
            }
        }
    }
};

} // namespace

void compare(const std::string& name, Body ours, Body reference)
{
    order().push_back(name);
    results()[name] = {};
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [ours](benchmark::State& state) { ours(state); });
    benchmark::RegisterBenchmark((name + "/reference").c_str(), [reference](benchmark::State& state) { reference(state); });
}

void compare_timed_by_body(const std::string& name, Body ours, Body reference)
{
    order().push_back(name);
    results()[name] = {};
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [ours](benchmark::State& state) { ours(state); })
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark((name + "/reference").c_str(), [reference](benchmark::State& state) { reference(state); })
        ->UseManualTime()
        ->Iterations(1);
}

} // namespace bench

namespace {

// Colour as --benchmark_color asks ("auto", the default, meaning only on a terminal). Our own
// reporter is made here, so it has to be told; the library tells only the reporter it makes.
benchmark::ConsoleReporter::OutputOptions output_options(int argc, char** argv)
{
    std::string color = "auto";
    std::string const flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind(flag, 0) == 0)
            color = arg.substr(flag.size());
    }
    bool on = color == "auto" ? isatty(STDOUT_FILENO) != 0 : color == "true" || color == "yes" || color == "1";
    return on ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

int main(int argc, char** argv)
{
    // Every benchmark makes its own phone; none may fall back to the user's DEVICE_ROOT.
    unsetenv("DEVICE_ROOT");
    auto const options = output_options(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::PairReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nComparisons (real time per operation in ns; ratio = ours / reference):\n");
    // A side that reported an error, or a pair with one side only, fails the run: its line says
    // so, and the exit code is 1.
    int failed = 0;
    for (auto const& name : bench::order()) {
        auto const& pair = bench::results()[name];
        if (!pair.error.empty()) {
            std::printf("%s: failed (%s)\n", name.c_str(), pair.error.c_str());
            ++failed;
            continue;
        }
        if (pair.ours < 0 && pair.reference < 0)
            continue; // not selected
        if (pair.ours < 0 || pair.reference < 0) {
            std::printf("%s: failed (only %s ran)\n", name.c_str(), pair.ours < 0 ? "reference" : "ours");
            ++failed;
            continue;
        }
        std::printf("%s: ours %.6g, reference %.6g, ratio %.3f\n", name.c_str(), pair.ours, pair.reference,
            pair.ours / pair.reference);
    }
    if (failed)
        std::printf("%d comparison%s failed\n", failed, failed == 1 ? "" : "s");
    return failed ? 1 : 0;
}
