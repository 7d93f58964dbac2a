// GCC builds only: the DWARF unwind tables of this module, registered with
// the unwinder that unwinds them.
//
// At load, GCC's start-up code (crtbegin.o) hands the module's .eh_frame to
// libgcc_s_dw2-1.dll whenever another module has already loaded that DLL,
// and to the unwinder linked into this module only otherwise. Every
// exception thrown here is unwound by the linked-in unwinder, which would
// then know no frame of this module and end the process at the first throw.
// So the module checks that its own unwinder knows its code, and registers
// the tables with it when it does not.

#include <windows.h>

#include <unwind.h>

#include <cstring>

extern "C" {
// libgcc's registration calls, as crtbegin.o makes them; the record is the
// unwinder's own bookkeeping and must live as long as the registration.
void __register_frame_info(const void* tables, void* record);
void* __deregister_frame_info(const void* tables);

// The linker's name for this module's own image.
extern IMAGE_DOS_HEADER __ImageBase;
}

namespace {

// The linker keeps eight characters of a section name in an image.
const char EH_FRAME_SECTION[] = ".eh_fram";

const void* unwindTables()
{
    const auto* base = reinterpret_cast<const BYTE*>(&__ImageBase);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, EH_FRAME_SECTION, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return base + section->VirtualAddress;
    }
    return nullptr;
}

bool unwinderKnowsThisModule()
{
    // Any function of the module will do; the lookup goes one byte back.
    void* code = reinterpret_cast<char*>(&unwindTables) + 1;
    return _Unwind_FindEnclosingFunction(code) != nullptr;
}

class UnwindTablesRegistration {
public:
    UnwindTablesRegistration()
    {
        if (unwinderKnowsThisModule())
            return;
        tables_ = unwindTables();
        if (tables_ != nullptr)
            __register_frame_info(tables_, record_);
    }
    ~UnwindTablesRegistration()
    {
        if (tables_ != nullptr)
            __deregister_frame_info(tables_);
    }
    UnwindTablesRegistration(const UnwindTablesRegistration&) = delete;
    UnwindTablesRegistration& operator=(const UnwindTablesRegistration&) = delete;

private:
    const void* tables_ = nullptr;
    // Six words in libgcc, as crtbegin.o reserves for the same call.
    void* record_[6] = {};
};

// Before every other static object of the module, so that none of their
// constructors throws before the tables are known, and gone after them all.
UnwindTablesRegistration registration __attribute__((init_priority(101)));

}  // namespace
