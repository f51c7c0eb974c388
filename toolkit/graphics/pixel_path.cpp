#include <toolkit/graphics/pixel_path.h>

#include <toolkit/graphics/span_kernels.h>

#include <initializer_list>

namespace {

SpanKernels const* kernels_of(PixelPath path)
{
    switch (path) {
#if defined(__SSE2__)
    case PixelPath::sse2:
        return &sse2_span_kernels();
#endif
#if defined(__x86_64__) || defined(__i386__)
    case PixelPath::avx2:
        return &avx2_span_kernels();
#endif
    default:
        return nullptr;
    }
}

PixelPath widest_path()
{
    for (PixelPath path : { PixelPath::avx2, PixelPath::sse2 }) {
        if (pixel_path_supported(path))
            return path;
    }
    return PixelPath::plain;
}

PixelPath current_path = PixelPath::plain;

} // namespace

bool pixel_path_supported(PixelPath path)
{
    switch (path) {
    case PixelPath::plain:
        return true;
    case PixelPath::sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case PixelPath::avx2:
#if defined(__x86_64__) || defined(__i386__)
        // The check also asks whether the system saves the AVX registers. The processor's features
        // may be read before the runtime's own start-up code has read them.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

SpanKernels const* current_span_kernels = nullptr;

PixelPath pixel_path() { return current_path; }

bool set_pixel_path(PixelPath path)
{
    if (!pixel_path_supported(path))
        return false;
    current_path = path;
    current_span_kernels = kernels_of(path);
    return true;
}

namespace {

// Whatever draws before this runs (another file's start-up) uses the plain rules.
bool const widest_path_chosen = set_pixel_path(widest_path());

} // namespace
