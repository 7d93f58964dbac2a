// GCC builds only: each thread's exception state, kept where a throw always
// finds it.
//
// The C++ runtime keeps, per thread, the count of uncaught exceptions and the
// chain of caught ones. libstdc++ allocates that record from the heap at a
// thread's first throw and aborts the process when the allocation fails,
// which it does when memory is exhausted: the very moment std::bad_alloc is
// thrown. Its cleanup at thread exit rests on TLS callbacks, which Windows XP
// does not run for a DLL loaded with LoadLibrary. These two functions of the
// C++ ABI take the place of libstdc++'s: a Win32 TLS slot points to each
// thread's record, taken from a fixed pool before the heap and given back
// through the entry point, which every Windows calls at thread exit.

#include <windows.h>

#include <cstdlib>

namespace {

// The per-thread record, as the C++ ABI lays it out.
struct ExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

// More threads than a hub keeps throwing at once; past them, the heap.
const LONG POOL_SIZE = 64;
ExceptionGlobals pool[POOL_SIZE];
LONG poolTaken[POOL_SIZE];

ExceptionGlobals* takeRecord()
{
    for (LONG i = 0; i < POOL_SIZE; ++i) {
        if (InterlockedCompareExchange(&poolTaken[i], 1, 0) == 0)
            return &pool[i];
    }
    return static_cast<ExceptionGlobals*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ExceptionGlobals)));
}

void giveBack(ExceptionGlobals* record)
{
    if (record >= pool && record < pool + POOL_SIZE) {
        *record = {};
        InterlockedExchange(&poolTaken[record - pool], 0);
    } else {
        HeapFree(GetProcessHeap(), 0, record);
    }
}

class ThreadRecords {
public:
    ThreadRecords() : slot_(TlsAlloc()) {}
    // A thread still running that took a record from the heap leaves it:
    // no other thread can reach it.
    ~ThreadRecords()
    {
        releaseThisThreads();
        TlsFree(slot_);
    }
    ThreadRecords(const ThreadRecords&) = delete;
    ThreadRecords& operator=(const ThreadRecords&) = delete;

    ExceptionGlobals* thisThreads()
    {
        auto* record = static_cast<ExceptionGlobals*>(TlsGetValue(slot_));
        if (record == nullptr) {
            record = takeRecord();
            // What libstdc++ does when it has no record to give.
            if (record == nullptr || !TlsSetValue(slot_, record))
                std::abort();
        }
        return record;
    }

    void releaseThisThreads()
    {
        if (auto* record = static_cast<ExceptionGlobals*>(TlsGetValue(slot_))) {
            TlsSetValue(slot_, nullptr);
            giveBack(record);
        }
    }

private:
    DWORD slot_;
};

// Made before the module's other static objects and gone after them, so
// that any of them may throw.
ThreadRecords threadRecords __attribute__((init_priority(101)));

}  // namespace

extern "C" {

ExceptionGlobals* __cxa_get_globals() noexcept
{
    return threadRecords.thisThreads();
}

ExceptionGlobals* __cxa_get_globals_fast() noexcept
{
    return threadRecords.thisThreads();
}

// The MinGW start-up code calls this beside DllMain, for every reason.
BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_THREAD_DETACH)
        threadRecords.releaseThisThreads();
    return TRUE;
}
}
