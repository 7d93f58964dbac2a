// The SSE2 set of the byte routines, in a file of its own: nothing else in
// the module may assume SSE2, since the DLL must run on any i686 processor.
// Kept because, through the DLL under Wine, chat waits 1.41 times as long
// during a 10,000-line reply with the plain set (151 against 107 us; 1.19 to
// 1.47 over five runs; the reply 1.11): scripts/bench.sh times both sets.

#include "ByteRoutines.h"

#include "ReportLines.h"

#include <algorithm>

#include <emmintrin.h>

#if defined(_MSC_VER)
#include <intrin.h>
// MSVC emits SSE2 intrinsics whatever /arch says, and the rest of the module
// stays as /arch builds it.
#define SSE2_FUNCTION
#define SSE2_INLINE __forceinline
#else
#include <cpuid.h>
// Only these functions are compiled for SSE2; the rest of the file and of the
// module keep the processor the build targets.
#define SSE2_FUNCTION __attribute__((target("sse2")))
// The copy runs once per line: a call would cost as much as the copy itself.
#define SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline
#endif

namespace {

const int SSE2_FEATURE_BIT = 26;  // of EDX, for CPUID leaf 1
const std::ptrdiff_t BLOCK_BYTES = 16;

// A range of at least one block is read in whole blocks, the last of them
// ending at the range's end and overlapping the one before: no load or store
// reaches outside it.

SSE2_FUNCTION const char* findTerminatorSse2(const char* begin, const char* end)
{
    if (end - begin < BLOCK_BYTES)
        return std::find(begin, end, '|');
    const __m128i terminators = _mm_set1_epi8('|');
    for (const char* at = begin;; at += BLOCK_BYTES) {
        if (end - at < BLOCK_BYTES)
            at = end - BLOCK_BYTES;  // its overlap held no "|"
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, terminators)) != 0)
            return std::find(at, at + BLOCK_BYTES, '|');
        if (at + BLOCK_BYTES == end)
            return end;
    }
}

SSE2_INLINE char* copyBytesSse2(char* to, const char* from, std::size_t size)
{
    if (size < static_cast<std::size_t>(BLOCK_BYTES))
        return std::copy(from, from + size, to);
    char* const toEnd = to + size;
    const char* const fromEnd = from + size;
    for (; fromEnd - from > BLOCK_BYTES; from += BLOCK_BYTES, to += BLOCK_BYTES)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(toEnd - BLOCK_BYTES),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(fromEnd - BLOCK_BYTES)));
    return toEnd;
}

SSE2_FUNCTION char* putLinesSse2(char* at, const HistoryEntry* first)
{
    return putReportLines(at, first, copyBytesSse2, findTerminatorSse2);
}

}  // namespace

extern const ByteRoutines SSE2_ROUTINES = {findTerminatorSse2, putLinesSse2};

// Every Windows the module runs on saves the SSE registers when it switches
// threads, so the processor's own answer is enough.
bool processorHasSse2()
{
#if defined(_MSC_VER)
    int registers[4] = {};
    __cpuid(registers, 1);
    return (registers[3] >> SSE2_FEATURE_BIT & 1) != 0;
#else
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // False on a processor without CPUID as well.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx >> SSE2_FEATURE_BIT & 1) != 0;
#endif
}
