#pragma once

#include "history/routines/ByteRoutines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Each set of byte routines, for tests that run on every set: the plain one
// is checked on any machine, the SSE2 one where the processor has SSE2.
struct ByteRoutineSet {
    const char* name;
    const ByteRoutines* routines;
};

inline void PrintTo(const ByteRoutineSet& set, std::ostream* out)
{
    *out << set.name;
}

inline const ByteRoutineSet BYTE_ROUTINE_SETS[] = {{"Plain", &PLAIN_ROUTINES},
                                                   {"Sse2", &SSE2_ROUTINES}};

// Every routine the store calls runs from the test's set; the processor's own
// choice again afterwards.
class EveryByteRoutineSet : public ::testing::TestWithParam<ByteRoutineSet> {
protected:
    void SetUp() override
    {
        if (GetParam().routines == &SSE2_ROUTINES && !processorHasSse2())
            GTEST_SKIP() << "this processor has no SSE2";
        selectByteRoutines(*GetParam().routines);
    }
    void TearDown() override
    {
        selectByteRoutines(processorHasSse2() ? SSE2_ROUTINES : PLAIN_ROUTINES);
    }
};

// Names each instance of a test after its set.
inline std::string byteRoutineSetName(const ::testing::TestParamInfo<ByteRoutineSet>& info)
{
    return info.param.name;
}
