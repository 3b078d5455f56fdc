#pragma once

#include "core/MessageListener.h"
#include "core/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A table of live allocations with the source file and line that made them,
// for finding leaks: printed to the log when a level state ends and written
// to CSV files on request. Nothing in the game reports allocations to it
// yet, so its reports come out empty until something does.
//
// Addresses are whole 64-bit pointers: the log and the CSV files print them
// in hexadecimal with at least eight digits and never cut them short.
class MemTrack : public Singleton<MemTrack>, public MessageListener
{
public:
    // Bits of the suspension mask; while any is set nothing is tracked.
    enum SuspensionBit : int
    {
        // A state is creating or destroying the objects browser, whose
        // window objects outlive the section they were made in.
        kSuspendIgnore = 2,
        // From the end of the application's start-up until the render window
        // has seen its first message.
        kSuspendStartup = 4,
    };

    // Longest source file name a record keeps.
    static constexpr size_t kMaxFileNameLength = 99;

    struct Allocation
    {
        std::uintptr_t address = 0;
        int size = 0;
        std::string file;
        int line = 0;
        int count = 0;
        int allocationId = 0;
        int sectionId = 0;
    };

    MemTrack();
    ~MemTrack() override;

    // The tracker answers no message.
    void* HandleMessage(int messageId, void* parameter) override;

    // False only while another tracking call is running; true without
    // tracking while suspended. A second allocation at a tracked address is
    // logged and replaces the first.
    bool AddTrack(std::uintptr_t address, int size, const char* file, int line);
    bool RemoveTrack(std::uintptr_t address);

    // Logs every record of the section (-1: all) in address order; returns
    // the bytes listed.
    int DumpUnfreed(int section);
    // "<PP>\memN.csv" with the first N not yet taken; section -1 writes all.
    void WriteCsv(int section);
    // "<PP>\memsummaryN.csv": the records grouped by file, line and size.
    void WriteSummaryCsv();

    void SetSection(int section) { m_section = section; }
    int GetSection() const { return m_section; }
    int GetSuspensionMask() const { return m_suspensionMask; }
    void SetSuspensionMask(int mask) { m_suspensionMask = mask; }
    // Sets or clears kSuspendIgnore, leaving the other bits.
    void SetIgnore(bool ignore);

    int GetTotal() const { return m_total; }
    int GetMaximum() const { return m_maximum; }
    const std::map<std::uintptr_t, Allocation>& GetAllocations() const { return m_allocations; }
    // The groups of the last summary file.
    const std::vector<Allocation>& GetSummary() const { return m_summary; }

private:
    // "<PP>\<stem>N.csv" for the first N whose file does not exist yet.
    static std::string FreeFileName(const char* stem);

    bool m_busy = false;
    std::map<std::uintptr_t, Allocation> m_allocations;
    std::vector<Allocation> m_summary;
    int m_total = 0;
    int m_maximum = 0;
    int m_nextAllocationId = 0;
    int m_section = 0;
    int m_suspensionMask = 0;
};
