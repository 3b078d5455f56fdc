/*
 * Exercises the allocation tracker by feeding it made-up addresses, sizes and source positions; no
 * memory at those addresses is touched. The tests then read back its table, totals, log output and
 * CSV files. The tracker, the file system and the debug log are process-wide singletons, so the
 * fixture rebuilds the first two around each test and points the project shortcut at a temporary
 * folder. Block addresses decide the order of listings, while allocation ids record the order of
 * the calls.
 */
#include "core/MemTrack.h"

#include "core/FileSystem.h"

#include "LogCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A fresh tracker whose files go to "<PP>", a temporary project folder.
class MemTrackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever an earlier test left in either singleton goes first, so ids, totals and
        // shortcuts start afresh. The shortcut and its folder are both in place before the tracker
        // is created.
        MemTrack::DestroyInstance();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("proj"));
        std::filesystem::create_directories(m_folder.Disk("proj"));
        m_track = MemTrack::Instance();
    }
    void TearDown() override
    {
        // The tracker goes before the file system through which its files are resolved, and
        // m_track dangles from here on. The log capture and the temporary folder are fixture
        // members, so they outlive this call.
        MemTrack::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    std::string Project(const std::string& name) const { return m_folder.Read("proj/" + name); }
    bool InProject(const std::string& name) const { return m_folder.Exists("proj/" + name); }

    LogCapture m_log;
    TempFolder m_folder;
    // Borrowed from the singleton, which owns the object; valid from SetUp until TearDown destroys
    // it.
    MemTrack* m_track = nullptr;
};

constexpr std::uintptr_t kHigh = 0x7f12345678a0u; // a 64-bit heap address

// A Messages window that allocates as it shows a line, the way a window of
// the developer tools would while the tracker is logging a double allocation.
class AllocatingMessageWindow : public DebugMessageWindow
{
public:
    // Static because the debug system owns the window and the test keeps no pointer to it. Values
    // outlive each window, so the test clears them before it starts.
    static inline std::vector<bool> answers;
    void AddLine(const char*) override { answers.push_back(MemTrack::Instance()->AddTrack(0x9000, 4, "window.cpp", 1)); }
};
}

// The sizes add up to 40 + 2000 + 8 = 2048, and freeing the middle block leaves 48 while the
// maximum stays at 2048. Ids count calls from 0, so the third block has id 2. The section is
// stamped when a block is added, so the first one keeps section 0.
TEST_F(MemTrackTest, TracksLiveBytesAndKeepsTheHighWatermark)
{
    EXPECT_TRUE(m_track->AddTrack(0x100, 40, "a.cpp", 10));
    m_track->SetSection(3);
    EXPECT_TRUE(m_track->AddTrack(kHigh, 2000, "b.cpp", 20));
    EXPECT_TRUE(m_track->AddTrack(0x300, 8, "c.cpp", 30));
    EXPECT_EQ(m_track->GetTotal(), 2048);
    // Also true for the unknown address below: the result does not tell whether a block was found.
    EXPECT_TRUE(m_track->RemoveTrack(kHigh));
    // An address never tracked changes nothing.
    EXPECT_TRUE(m_track->RemoveTrack(0x999));
    EXPECT_EQ(m_track->GetTotal(), 48);
    EXPECT_EQ(m_track->GetMaximum(), 2048);

    const auto& table = m_track->GetAllocations();
    ASSERT_EQ(table.size(), 2u);
    const MemTrack::Allocation& first = table.at(0x100);
    EXPECT_EQ(first.file, "a.cpp");
    EXPECT_EQ(first.line, 10);
    EXPECT_EQ(first.allocationId, 0);
    EXPECT_EQ(first.sectionId, 0);
    const MemTrack::Allocation& third = table.at(0x300);
    EXPECT_EQ(third.allocationId, 2);
    EXPECT_EQ(third.sectionId, 3);
}

TEST_F(MemTrackTest, DumpListsTheSectionInAddressOrderWithWholeAddresses)
{
    m_track->AddTrack(kHigh, 2048, "late.cpp", 7);
    m_track->AddTrack(0x40, 100, "early.cpp", 12);
    m_track->SetSection(1);
    m_track->AddTrack(0x80, 30, "other.cpp", 99);

    // Section -1 stands for all of them: 2048 + 100 + 30 = 2178. Section 0 has the first two
    // blocks, 2148, and section 5 has none, so its dump returns 0.
    const struct
    {
        int section;
        int bytes;
    } cases[] = {{-1, 2178}, {0, 2148}, {1, 30}, {5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_track->DumpUnfreed(c.section), c.bytes) << c.section;

    // Holds the output of all four dumps, one after the other. The rows searched for below turn up
    // first in the dump of section -1.
    const std::string log = m_log.Text();
    const std::string rule(80, '-');
    EXPECT_NE(log.find(rule + "\n-------------------------------- DUMP UNFREED -1 --------------------------------\n" +
                       rule + "\n"),
              std::string::npos)
        << log;
    // Short addresses keep eight digits; a 64-bit one is printed whole.
    const std::string early = std::string("early.cpp") + std::string(81, ' ') +
                              ":\tLINE   12\tID      1\tSECTION  0\tADDRESS 00000040\t   100 unfreed\n";
    // The file name is padded to 90 columns: 8 characters and 82 spaces here, 9 and 81 for the
    // other. This block was added first, with id 0, yet is listed after id 1 because its address
    // is higher.
    const std::string late = std::string("late.cpp") + std::string(82, ' ') +
                             ":\tLINE    7\tID      0\tSECTION  0\tADDRESS 7f12345678a0\t  2048 unfreed\n";
    const size_t earlyAt = log.find(early);
    ASSERT_NE(earlyAt, std::string::npos) << log;
    EXPECT_LT(earlyAt, log.find(late));
    // Kilobytes are whole and rounded down: 2178 / 1024 gives 2, and the 30 bytes of section 1
    // give 0.
    EXPECT_NE(log.find(rule + "\nTotal Unfreed: 2178 bytes 2 KB\nTotal allocated memory: 2178 bytes\n"
                              "Maximum allocated memory: 2178 bytes\n" +
                       rule + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("Total Unfreed: 30 bytes 0 KB\n"), std::string::npos);
}

TEST_F(MemTrackTest, SecondAllocationAtATrackedAddressIsReportedAndReplacesTheFirst)
{
    m_track->AddTrack(0x500, 64, "first.cpp", 1);
    m_track->SetSection(2);
    // The clash is logged, but the call still succeeds and the newer block takes the slot. The
    // newer one carries id 1 and the section current at its own call.
    EXPECT_TRUE(m_track->AddTrack(0x500, 16, "second.cpp", 2));
    const std::string log = m_log.Text();
    // The message and the two lines describing the blocks count as one error together.
    EXPECT_EQ(m_log.Errors(), 1);
    EXPECT_NE(log.find("MemTrack::AddTrack address already allocated 500!!!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("   first  allocation: first.cpp line: 1 size: 64 sectionId: 0 allocId: 0\n"),
              std::string::npos);
    EXPECT_NE(log.find("   second allocation: second.cpp line: 2 size: 16 sectionId: 2 allocId: 1\n"),
              std::string::npos);
    ASSERT_EQ(m_track->GetAllocations().size(), 1u);
    EXPECT_EQ(m_track->GetAllocations().at(0x500).file, "second.cpp");
    // The total is what the table holds, so freeing the block brings it to 0.
    EXPECT_EQ(m_track->GetTotal(), 16);
    m_track->RemoveTrack(0x500);
    EXPECT_EQ(m_track->GetTotal(), 0);
    // The peak is 64 and not 64 + 16 = 80, because the two blocks never count at the same time.
    EXPECT_EQ(m_track->GetMaximum(), 64);
}

TEST_F(MemTrackTest, TrackingCallsFromInsideATrackingCallAreRefused)
{
    // The creator has to be set before the debug singleton is rebuilt and opens its windows,
    // otherwise log lines would not reach the allocating window.
    Debug::SetWindowsCreator([](std::unique_ptr<DebugMessageWindow>& messages, std::unique_ptr<DebugWatchesWindow>&) {
        messages = std::make_unique<AllocatingMessageWindow>();
    });
    Debug::DestroyInstance();
    Debug::Instance()->InitWindows();
    Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str());
    // Cleared after the setup above, so that only answers given during the two calls below are
    // judged.
    AllocatingMessageWindow::answers.clear();

    m_track->AddTrack(0x500, 8, "a.cpp", 1);
    // The same address again makes the tracker log the clash. Each line shown then calls AddTrack
    // while this call is still running, and that inner call has to be turned away.
    m_track->AddTrack(0x500, 8, "a.cpp", 2);
    // The creator is reset before the instance is destroyed, so a debug system created later does
    // not get this window.
    Debug::SetWindowsCreator(nullptr);
    Debug::DestroyInstance();

    // Without this check the loop would pass on an empty list, proving nothing about refusal.
    ASSERT_FALSE(AllocatingMessageWindow::answers.empty());
    for (bool answer : AllocatingMessageWindow::answers)
        EXPECT_FALSE(answer);
    // Only 0x500 is in the table, holding the second block's 8 bytes; the window's 0x9000 left no
    // trace.
    EXPECT_EQ(m_track->GetAllocations().size(), 1u);
    EXPECT_EQ(m_track->GetTotal(), 8);
    // Once the call is over the tracker takes calls again.
    EXPECT_TRUE(m_track->AddTrack(0x9000, 4, "window.cpp", 1));
}

TEST_F(MemTrackTest, NothingIsTrackedWhileAnySuspensionBitIsSet)
{
    m_track->AddTrack(0x10, 8, "kept.cpp", 1);
    // Each bit suspends on its own, and both together do too.
    const int masks[] = {MemTrack::kSuspendIgnore, MemTrack::kSuspendStartup,
                         MemTrack::kSuspendIgnore | MemTrack::kSuspendStartup};
    for (int mask : masks)
    {
        m_track->SetSuspensionMask(mask);
        // True here does not mean the block was recorded. A suspended tracker accepts the call and
        // ignores it, unlike the refusal of a nested call, which returns false.
        EXPECT_TRUE(m_track->AddTrack(0x20, 8, "dropped.cpp", 2)) << mask;
        // Removal is ignored as well, so a block freed during a suspension stays in the table with
        // its bytes still counted.
        EXPECT_TRUE(m_track->RemoveTrack(0x10)) << mask;
        EXPECT_EQ(m_track->GetAllocations().size(), 1u) << mask;
        EXPECT_EQ(m_track->GetAllocations().count(0x10), 1u) << mask;
        EXPECT_EQ(m_track->GetTotal(), 8) << mask;
    }

    // The ignore switch moves its own bit only.
    m_track->SetSuspensionMask(MemTrack::kSuspendStartup);
    // With the startup bit already set, switching ignore on gives both bits and switching it off
    // leaves the startup bit alone, so tracking stays suspended until the mask is 0.
    m_track->SetIgnore(true);
    EXPECT_EQ(m_track->GetSuspensionMask(), MemTrack::kSuspendStartup | MemTrack::kSuspendIgnore);
    m_track->SetIgnore(false);
    EXPECT_EQ(m_track->GetSuspensionMask(), MemTrack::kSuspendStartup);
    m_track->SetSuspensionMask(0);
    EXPECT_TRUE(m_track->AddTrack(0x20, 8, "counted.cpp", 3));
    EXPECT_EQ(m_track->GetAllocations().size(), 2u);
}

TEST_F(MemTrackTest, LongFileNamesAreCut)
{
    const std::string longName(150, 'x');
    m_track->AddTrack(0x10, 1, longName.c_str(), 1);
    // A null file name is accepted and stored as an empty string.
    m_track->AddTrack(0x20, 1, nullptr, 2);
    EXPECT_EQ(m_track->GetAllocations().at(0x10).file, std::string(MemTrack::kMaxFileNameLength, 'x'));
    EXPECT_EQ(m_track->GetAllocations().at(0x20).file, "");
}

TEST_F(MemTrackTest, ListGoesToTheFirstFreeNumberInTheProjectFolder)
{
    // Numbers 0 and 1 are taken, so the list must go to mem2.csv and leave the older files as they
    // are.
    m_folder.Write("proj/mem0.csv", "older\n");
    m_folder.Write("proj/mem1.csv", "old\n");
    m_track->AddTrack(kHigh, 4096, "big.cpp", 5);
    m_track->SetSection(1);
    m_track->AddTrack(0x20, 16, "small.cpp", 6);
    m_track->RemoveTrack(kHigh);
    m_track->AddTrack(kHigh, 3000, "big.cpp", 8);

    // Rows are in address order, so 0x20 comes first. The re-added block has the new id 2 and
    // section 1. The live 16 + 3000 = 3016 bytes print as 2 Kb, and the peak of 4096 + 16 = 4112
    // as 4 Kb.
    m_track->WriteCsv(-1);
    const std::string rule(59, '-');
    EXPECT_EQ(Project("mem2.csv"), "FILE;LINE;ALLOC ID;SECTION ID;ADDRESS;BYTES\n"
                                   "small.cpp;6;1;1;0x20;16\n"
                                   "big.cpp;8;2;1;0x7f12345678a0;3000\n" +
                                       rule + "\nTotal Allocated: 2 Kb \n" + rule + "\nHigh watermark: 4 Kb \n");
    EXPECT_EQ(Project("mem0.csv"), "older\n");

    // The only block of section 0 has been freed, so no rows are left. The table itself is not
    // empty, so a file is still written, with the peak of the whole run rather than of the
    // section.
    m_track->WriteCsv(0);
    EXPECT_EQ(Project("mem3.csv"), "FILE;LINE;ALLOC ID;SECTION ID;ADDRESS;BYTES\n" + rule +
                                       "\nTotal Allocated: 0 Kb \n" + rule + "\nHigh watermark: 4 Kb \n");
}

TEST_F(MemTrackTest, SummaryGroupsEqualFileLineAndSize)
{
    m_track->AddTrack(0x30, 16, "pool.cpp", 4);
    m_track->AddTrack(0x10, 16, "pool.cpp", 4);
    m_track->AddTrack(0x20, 32, "pool.cpp", 4);
    m_track->WriteSummaryCsv();
    const std::string rule(59, '-');
    // Addresses are decimal here, unlike in the full list: 16 is 0x10, the lower of the two
    // grouped blocks. BYTES is the size of one block, not the 32 of the pair. The third block
    // shares file and line but differs in size, so it gets its own row.
    EXPECT_EQ(Project("memsummary0.csv"), "FILE;LINE;ADDRESS;BYTES;COUNT\n"
                                          "pool.cpp;4;16;16;2\n"
                                          "pool.cpp;4;32;32;1\n" +
                                              rule + "\nTotal Allocated: 0 Kb \n" + rule + "\nHigh watermark: 0 Kb \n");
    ASSERT_EQ(m_track->GetSummary().size(), 2u);

    // Rebuilt afresh for the next file.
    m_track->RemoveTrack(0x10);
    // With 0x10 gone the group shows its remaining block, 0x30 or 48, and a count of 1. Had the
    // old groups been kept, the counts would have grown.
    m_track->WriteSummaryCsv();
    EXPECT_NE(Project("memsummary1.csv").find("pool.cpp;4;48;16;1\n"), std::string::npos);
    EXPECT_EQ(m_track->GetSummary().size(), 2u);
}

TEST_F(MemTrackTest, EmptyTableWritesNoFileAndSaysSo)
{
    // An empty table stops both writers before they create a file; each leaves its own message in
    // the log instead.
    m_track->WriteCsv(-1);
    m_track->WriteSummaryCsv();
    EXPECT_TRUE(m_log.Contains("AllocMap is empty: No memory tracking information printed.\n"));
    EXPECT_TRUE(m_log.Contains("\nNo memory tracking information printed.\n"));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Disk("proj")));
}

TEST_F(MemTrackTest, UnwritableFolderWritesNothingAndReportsNothing)
{
    // The old mapping is removed before the same name is given a new target. That folder does not
    // exist, and the writers must neither create it nor log an error or a warning.
    FileSystem::Instance()->RemoveShortcut("<PP>");
    FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("missing"));
    m_track->AddTrack(0x10, 16, "a.cpp", 1);
    m_track->WriteCsv(-1);
    m_track->WriteSummaryCsv();
    EXPECT_FALSE(m_folder.Exists("missing"));
    EXPECT_EQ(m_log.Errors(), 0);
    EXPECT_EQ(m_log.Warnings(), 0);
}
