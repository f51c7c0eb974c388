// The kernels over SSE2, the baseline of every x86-64 processor: eight pixels a vector.
#include <toolkit/graphics/span_kernels.h>

#include <cstdint>
#include <utility>

#ifdef __SSE2__

#include <toolkit/graphics/span_kernel_bodies.h>

namespace {

constexpr SpanKernels sse2_kernels = span_kernels_over<Sse2Lanes>();

} // namespace

SpanKernels const& sse2_span_kernels() { return sse2_kernels; }

#endif
