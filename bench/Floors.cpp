/*
 * Does the bare platform work that plugin figures are compared with. Both copy routines share one
 * signature, so warmCopySeconds can time either. BaselineStore keeps a ring of heap blocks, and
 * its capture and reply contend for one critical section. Timed work ends by reading a copied byte
 * into sink, which gives the copy a visible use.
 */
#include "Floors.h"

#include "BenchHarness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const std::size_t PAGE_BYTES = 4096;
// What a record of the DLL holds beyond its stamp and text: the line feed
// before it, and its 2-byte mark in the chunk's index.
const std::size_t RECORD_EXTRA = 3;

using CrtMemcpy = void*(__cdecl*)(void*, const void*, std::size_t);

CrtMemcpy crtMemcpy()
{
    // Looked up once, on the first call. Calling through a pointer found at run time keeps the
    // compiler from expanding the copy inline.
    static const auto found = reinterpret_cast<CrtMemcpy>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "memcpy")));
    if (found == nullptr) {
        std::fprintf(stderr, "dll_benchmark: msvcrt.dll has no memcpy\n");
        std::exit(1);
    }
    return found;
}

}  // namespace

void repMovsb(char* to, const char* from, std::size_t bytes)
{
    // The instruction advances both pointers and counts the length down to zero, so all three
    // operands are read and written. The "memory" clobber tells the compiler that the bytes behind
    // them change too.
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}

void msvcrtMemcpy(char* to, const char* from, std::size_t bytes)
{
    crtMemcpy()(to, from, bytes);
}

double warmCopySeconds(Copy copy, const std::string& reply, int repetitions, int callsEach)
{
    std::vector<char> block(reply.size() + 1, '\0');
    return medianSeconds(
        repetitions,
        [copy, &reply, &block] {
            // The extra byte is the string's terminating null, which data() guarantees is
            // readable.
            copy(block.data(), reply.data(), reply.size() + 1);
            sink = block[reply.size() / 2];
        },
        callsEach);
}

void allocateAndCopy(const std::string& reply)
{
    char* const block = new char[reply.size() + 1];
    msvcrtMemcpy(block, reply.data(), reply.size() + 1);
    sink = block[reply.size() / 2];
    delete[] block;
}

BaselineStore::BaselineStore(std::size_t lines) : slots_(lines, nullptr)
{
    InitializeCriticalSection(&lock_);
}

BaselineStore::~BaselineStore()
{
    for (char* entry : slots_)
        delete[] entry;
    DeleteCriticalSection(&lock_);
}

// Needs a length of at least 1 and a store of at least one slot, as next_ wraps by the slot count.
void BaselineStore::capture(const char* message, std::size_t length)
{
    const std::size_t header = RECORD_EXTRA + STAMP_LENGTH;
    EnterCriticalSection(&lock_);
    SYSTEMTIME time;
    GetLocalTime(&time);
    char* const entry = new char[header + length - 1];
    std::memcpy(entry + header, message, length - 1);
    char*& oldest = slots_[next_];
    // Slots start null, so nothing is freed until the ring has gone round once; with 100 slots,
    // the 101st capture is the first to free a block.
    delete[] oldest;
    oldest = entry;
    next_ = (next_ + 1) % slots_.size();
    LeaveCriticalSection(&lock_);
}

void BaselineStore::reply(const std::string& bytes)
{
    const std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
    // Volatile keeps these otherwise pointless writes, so page faults are taken before the lock
    // rather than while holding it.
    volatile char* const pages = block.get();
    for (std::size_t at = 0; at < bytes.size(); at += PAGE_BYTES)
        pages[at] = 0;
    EnterCriticalSection(&lock_);
    msvcrtMemcpy(block.get(), bytes.c_str(), bytes.size() + 1);
    LeaveCriticalSection(&lock_);
    sink = block[bytes.size() / 2];
}

double committedBy(std::uint32_t lines, const std::function<void()>& say)
{
    const double before = static_cast<double>(committedPrivateBytes());
    // Subtracting as doubles lets a drop in committed memory come out negative.
    for (std::uint32_t i = 0; i < lines; ++i)
        say();
    return static_cast<double>(committedPrivateBytes()) - before;
}
