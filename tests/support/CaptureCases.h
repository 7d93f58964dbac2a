#pragma once

// Raw public messages as the host may pass them, and the line each leaves in
// the history: one table for the filter on its own and for the DLL's hook.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct CaptureCase {
    const char* name;
    std::string message;
    std::int32_t length;  // the bytes the host says it passes
    std::vector<std::string> stored;  // none: passed over
};

inline const std::vector<CaptureCase> CAPTURE_CASES = {
    {"LengthZero", "<a> hi|", 0, {}},
    {"LengthOne", "<", 1, {}},
    {"NegativeLength", "<a> hi|", -1, {}},
    {"MostNegativeLength", "<a> hi|", std::numeric_limits<std::int32_t>::min(), {}},
    {"Action", "* bob waves|", 12, {}},
    {"ProtocolCommand", "$Search Hub:a F?F?0?1?x|", 24, {}},
    {"NickAndTerminatorOnly", "<|", 2, {"<"}},
    {"Ordinary", "<alice> hello|", 14, {"<alice> hello"}},
    {"LastByteIsNotTheTerminator", "<a> hello", 9, {"<a> hell"}},
    {"LengthShorterThanText", "<alice> hello|", 5, {"<ali"}},
    {"NulInside", std::string("<a> be\0fore|", 12), 12, {"<a> be"}},
    {"NulRightAfterTheBracket", std::string("<\0|", 3), 3, {"<"}},
    {"HighBytes",
     "<j\xf6rg> gr\xfc\xdf"
     "e \xe2\x82\xac|",
     17,
     {"<j\xf6rg> gr\xfc\xdf"
      "e \xe2\x82\xac"}},
    {"ProtocolLookalikes", "<a> $To: b From: a $<a> x|", 26, {"<a> $To: b From: a $<a> x"}},
};
