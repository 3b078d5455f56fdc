/*
 * Keeps a table of live memory blocks, keyed by address, and reports what it holds as debug text
 * or CSV files. Additions and removals keep a running total and its peak in step with the table,
 * unless a suspension bit is set. The table operations and reports hold one shared busy flag while
 * they run, so tracking calls caused by their own allocations are turned away instead of changing
 * the table under them.
 */
#include "core/MemTrack.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <cinttypes>
#include <string>

namespace
{
const char* const kDumpRule =
    "--------------------------------------------------------------------------------\n";
const char* const kCsvRule = "-----------------------------------------------------------\n";
constexpr int kBytesPerKb = 1024;

// Marks the tracker busy for one operation, so that allocations the tracker
// itself makes (its table grows) cannot re-enter it.
class BusyMark
{
public:
    // The destructor clears the flag instead of restoring its former value, so marks on the same
    // flag must not be nested. It also runs on early returns.
    explicit BusyMark(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyMark() { m_busy = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    bool& m_busy;
};

// Section -1 selects every record.
bool InSection(const MemTrack::Allocation& record, int section)
{
    return section == -1 || record.sectionId == section;
}
}

MemTrack::MemTrack() = default;

MemTrack::~MemTrack() = default;

void* MemTrack::HandleMessage(int /*messageId*/, void* /*parameter*/)
{
    return nullptr;
}

// Changes only its own bit. Tracking resumes only when the whole mask is zero, so another bit can
// keep it suspended.
void MemTrack::SetIgnore(bool ignore)
{
    if (ignore)
        m_suspensionMask |= kSuspendIgnore;
    else
        m_suspensionMask &= ~kSuspendIgnore;
}

// Returns false only when the tracker is busy; while suspended it returns true without recording
// anything.
bool MemTrack::AddTrack(std::uintptr_t address, int size, const char* file, int line)
{
    if (m_busy)
        return false;
    if (m_suspensionMask != 0)
        return true;
    BusyMark busy(m_busy);

    Allocation record;
    record.address = address;
    record.size = size;
    record.file = file != nullptr ? file : "";
    // Overlong names keep their beginning. WriteSummaryCsv compares these shortened names.
    if (record.file.size() > kMaxFileNameLength)
        record.file.resize(kMaxFileNameLength);
    record.line = line;
    record.allocationId = m_nextAllocationId;
    record.sectionId = m_section;

    const auto found = m_allocations.find(address);
    if (found != m_allocations.end())
    {
        // Refers to the record inside the table, so the report and the subtraction must come
        // before the assignment that overwrites it. If 40 bytes replace a stale 100 at the same
        // address, a total of 100 goes to 0 and then to 40.
        const Allocation& first = found->second;
        DebugError("MemTrack::AddTrack address already allocated %" PRIxPTR "!!!\n", address);
        DebugPrintf("   first  allocation: %s line: %d size: %d sectionId: %d allocId: %d\n", first.file.c_str(),
                    first.line, first.size, first.sectionId, first.allocationId);
        DebugPrintf("   second allocation: %s line: %d size: %d sectionId: %d allocId: %d\n", record.file.c_str(),
                    record.line, record.size, record.sectionId, record.allocationId);
        // The first block was never removed, so its bytes leave the total
        // with it: the total stays the sum of what the table holds.
        m_total -= first.size;
    }
    m_allocations[address] = std::move(record);
    // Advances only for recorded blocks, so ids number the recorded allocations in order.
    ++m_nextAllocationId;
    m_total += size;
    if (m_total > m_maximum)
        m_maximum = m_total;
    return true;
}

// An address not in the table, such as a block allocated while tracking was suspended, is ignored
// and still gives true. False means only that the tracker was busy.
bool MemTrack::RemoveTrack(std::uintptr_t address)
{
    if (m_busy)
        return false;
    if (m_suspensionMask != 0 || m_allocations.empty())
        return true;
    BusyMark busy(m_busy);
    const auto found = m_allocations.find(address);
    if (found != m_allocations.end())
    {
        m_total -= found->second.size;
        m_allocations.erase(found);
    }
    return true;
}

// Returns the bytes held by the chosen section. The total and maximum printed below it cover all
// sections.
int MemTrack::DumpUnfreed(int section)
{
    BusyMark busy(m_busy);
    DebugPrintf("%s", kDumpRule);
    DebugPrintf("-------------------------------- DUMP UNFREED %d --------------------------------\n", section);
    DebugPrintf("%s", kDumpRule);
    int sum = 0;
    for (const auto& [address, record] : m_allocations)
    {
        if (!InSection(record, section))
            continue;
        DebugPrintf("%-90s:\tLINE %4d\tID %6d\tSECTION %2d\tADDRESS %08" PRIxPTR "\t%6d unfreed\n",
                    record.file.c_str(), record.line, record.allocationId, record.sectionId, address, record.size);
        sum += record.size;
    }
    DebugPrintf("%s", kDumpRule);
    DebugPrintf("Total Unfreed: %d bytes %d KB\n", sum, sum / kBytesPerKb);
    DebugPrintf("Total allocated memory: %d bytes\n", m_total);
    DebugPrintf("Maximum allocated memory: %d bytes\n", m_maximum);
    DebugPrintf("%s", kDumpRule);
    return sum;
}

// Counts up from 0 to the first unused name: with mem0.csv and mem1.csv present, the stem "mem"
// gives mem2.csv. The file is not created here, so a second call before opening it can return the
// same name.
std::string MemTrack::FreeFileName(const char* stem)
{
    FileSystem* fileSystem = FileSystem::Instance();
    for (int number = 0;; ++number)
    {
        std::string name = std::string("<PP>\\") + stem + std::to_string(number) + ".csv";
        if (!fileSystem->Exists(name))
            return name;
    }
}

void MemTrack::WriteCsv(int section)
{
    if (m_allocations.empty())
    {
        DebugPrintf("AllocMap is empty: No memory tracking information printed.\n");
        return;
    }
    BusyMark busy(m_busy);
    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(FreeFileName("mem"), "w", false);
    if (file == nullptr)
        return;
    file->printf("FILE;LINE;ALLOC ID;SECTION ID;ADDRESS;BYTES\n");
    int sum = 0;
    for (const auto& [address, record] : m_allocations)
    {
        if (!InSection(record, section))
            continue;
        file->printf("%s;%d;%d;%d;0x%" PRIxPTR ";%d\n", record.file.c_str(), record.line, record.allocationId,
                     record.sectionId, address, record.size);
        sum += record.size;
    }
    file->printf("%s", kCsvRule);
    // Integer division drops the remainder: 1536 bytes print as 1. This sum covers the chosen
    // section, while the high watermark below covers all of them.
    file->printf("Total Allocated: %d Kb \n", sum / kBytesPerKb);
    file->printf("%s", kCsvRule);
    file->printf("High watermark: %d Kb \n", m_maximum / kBytesPerKb);
    fileSystem->Close(file);
}

// Merges records with the same file, line and size into one row, over all sections. Three 16-byte
// blocks from one line become a single row with count 3, adding 48 bytes to the sum.
void MemTrack::WriteSummaryCsv()
{
    if (m_allocations.empty())
    {
        DebugPrintf("No memory tracking information printed.\n");
        return;
    }
    BusyMark busy(m_busy);
    // The groups live in a member and remain after the call, so the last run's rows must be
    // dropped first.
    m_summary.clear();
    for (const auto& [address, record] : m_allocations)
    {
        bool grouped = false;
        for (Allocation& group : m_summary)
        {
            if (group.file == record.file && group.line == record.line && group.size == record.size)
            {
                ++group.count;
                grouped = true;
                break;
            }
        }
        if (!grouped)
        {
            // The first record of a group stands for it, so the address column shows that one
            // block only.
            m_summary.push_back(record);
            m_summary.back().count = 1;
        }
    }

    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(FreeFileName("memsummary"), "w", false);
    if (file == nullptr)
        return;
    file->printf("FILE;LINE;ADDRESS;BYTES;COUNT\n");
    long long sum = 0;
    for (const Allocation& group : m_summary)
    {
        file->printf("%s;%d;%" PRIuPTR ";%d;%d\n", group.file.c_str(), group.line, group.address, group.size,
                     group.count);
        // Widened before multiplying, so that count times size is not computed in int.
        sum += static_cast<long long>(group.count) * group.size;
    }
    file->printf("%s", kCsvRule);
    file->printf("Total Allocated: %lld Kb \n", sum / kBytesPerKb);
    file->printf("%s", kCsvRule);
    file->printf("High watermark: %d Kb \n", m_maximum / kBytesPerKb);
    fileSystem->Close(file);
}
