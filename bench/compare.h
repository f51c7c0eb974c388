// Paired benchmarks: our code against the reference a user would otherwise pick, or against the
// plain cost of the same bytes. After Google Benchmark's table, every pair prints one line
//   NAME: ours X, reference Y, ratio Z
// with the times per operation and ratio = ours / reference.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace bench {

using Body = std::function<void(benchmark::State&)>;

// Registers NAME/ours and NAME/reference. Both bodies should process the same work per iteration.
void compare(const std::string& name, Body ours, Body reference);

// The same for work that needs a set-up of its own for every run: one iteration each, timed by
// the bodies (State::SetIterationTime).
void compare_timed_by_body(const std::string& name, Body ours, Body reference);

// Registers a comparison from static initialisation: `static bench::Comparison x("name", a, b);`.
struct Comparison {
    Comparison(const std::string& name, Body ours, Body reference) { compare(name, std::move(ours), std::move(reference)); }
};

} // namespace bench
