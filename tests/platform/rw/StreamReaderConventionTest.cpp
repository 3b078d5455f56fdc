/*
 * Checks the contract between a chunk's finder and its reader, for six kinds of object and with
 * the same file layout each time. Readers supplies, per object, one function that writes a sample
 * and one that reads and releases it; FileBytes wraps the written chunk between a string chunk and
 * an empty marker chunk. The first test places the stream correctly and expects the reader to stop
 * right at the marker, the second places it wrongly in four ways and expects a refusal with a
 * logged reason. The last test reads three sample objects back and compares the bytes they write
 * again.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpSpline.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RtSampleScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Every reader of a whole object starts just past the chunk header that its
// caller found with RwStreamFindChunk, reads exactly its chunk, and refuses
// (logged) a stream that stands anywhere else.
namespace
{
// One row of the table that the first two tests run through.
struct ReaderCase
{
    // Must be the reader's exact function name: the refusal test searches the logged text for it.
    const char* name;
    // The chunk type the stream is searched for before the reader is called.
    RwUInt32 type;
    // Writes one object's whole chunk.
    std::function<bool(RwStream*)> write;
    // Reads one object and releases it again; whether one was read.
    std::function<bool(RwStream*)> read;
};

// T is deduced from both pointers, so a reader can only be paired with the release function of its
// own object type. The result is false when the reader returns null; an object that was read is
// released at once, even where the test expected a refusal, so nothing leaks.
template <class T>
std::function<bool(RwStream*)> ReadAndRelease(T* (*read)(RwStream*), void (*release)(T*))
{
    return [read, release](RwStream* stream) {
        T* object = read(stream);
        if (object == nullptr)
            return false;
        release(object);
        return true;
    };
}

// A release function must have exactly the type void (*)(T*), so this and the five wrappers after
// it give the kit's destroy functions that form and drop whatever they return.
void DestroyClump(RpClump* clump)
{
    RpClumpDestroy(clump);
}
void DestroyWorld(RpWorld* world)
{
    RpWorldDestroy(world);
}
void DestroySpline(RpSpline* spline)
{
    RpSplineDestroy(spline);
}
void DestroyAnimation(RtAnimAnimation* animation)
{
    RtAnimAnimationDestroy(animation);
}
void DestroyGeometry(RpGeometry* geometry)
{
    RpGeometryDestroy(geometry);
}
void DestroyMaterial(RpMaterial* material)
{
    RpMaterialDestroy(material);
}

// Builds the table anew on each call. Every write function makes its own object, keeps the outcome
// of the write in ok, and destroys the object before returning, so the rows share nothing and can
// run in any order and more than once.
std::vector<ReaderCase> Readers()
{
    return {
        {"RpClumpStreamRead", rwID_CLUMP,
         [](RwStream* s) {
             RpClump* body = RtSampleBuildBody(nullptr);
             const bool ok = RpClumpStreamWrite(body, s) != nullptr;
             RpClumpDestroy(body);
             return ok;
         },
         ReadAndRelease(RpClumpStreamRead, DestroyClump)},
        {"RpWorldStreamRead", rwID_WORLD,
         [](RwStream* s) {
             RpWorld* world = RtSampleBuildWorld(nullptr);
             const bool ok = RpWorldStreamWrite(world, s) != nullptr;
             RpWorldDestroy(world);
             return ok;
         },
         ReadAndRelease(RpWorldStreamRead, DestroyWorld)},
        {"RpSplineStreamRead", rwID_SPLINE,
         [](RwStream* s) {
             // The number of points must match the count of 3 passed to RpSplineCreate.
             const RwV3d points[3] = {{0, 0, 0}, {1, 2, 3}, {4, 0, 1}};
             RpSpline* spline = RpSplineCreate(3, rpSPLINETYPEOPENLOOPBSPLINE, points);
             const bool ok = RpSplineStreamWrite(spline, s) != nullptr;
             RpSplineDestroy(spline);
             return ok;
         },
         ReadAndRelease(RpSplineStreamRead, DestroySpline)},
        {"RtAnimAnimationStreamRead", rwID_ANIMANIMATION,
         [](RwStream* s) {
             RtAnimAnimation* walk = RtSampleBuildWalk();
             const bool ok = RtAnimAnimationStreamWrite(walk, s) != nullptr;
             RtAnimAnimationDestroy(walk);
             return ok;
         },
         ReadAndRelease(RtAnimAnimationStreamRead, DestroyAnimation)},
        {"RpGeometryStreamRead", rwID_GEOMETRY,
         [](RwStream* s) {
             RpClump* prop = RtSampleBuildProp(nullptr);
             // The geometry belongs to the clump's first atomic, so it is written while the clump
             // still exists and is never destroyed by itself.
             const bool ok = RpGeometryStreamWrite(RpAtomicGetGeometry(prop->atomics[0]), s) != nullptr;
             RpClumpDestroy(prop);
             return ok;
         },
         ReadAndRelease(RpGeometryStreamRead, DestroyGeometry)},
        {"RpMaterialStreamRead", rwID_MATERIAL,
         [](RwStream* s) {
             RpMaterial* material = RpMaterialCreate();
             const RwRGBA colour{10, 20, 30, 255};
             RpMaterialSetColor(material, &colour);
             const bool ok = RpMaterialStreamWrite(material, s) != nullptr;
             RpMaterialDestroy(material);
             return ok;
         },
         ReadAndRelease(RpMaterialStreamRead, DestroyMaterial)},
    };
}

// A string chunk, the object's chunk, then a marker chunk after it.
std::vector<RwUInt8> FileBytes(const ReaderCase& reader)
{
    // The string in front means the object is not at the start of the file, so the search has to
    // pass over a chunk. The marker has length 0 and shows where the object's chunk ends. The
    // chain stops at the first write that fails and reports failure.
    return WriteToBytes([&reader](RwStream* s) {
        return RwStreamWriteString(s, "before") != nullptr && reader.write(s) &&
               RwStreamWriteChunkHeader(s, rwID_TOC, 0) != nullptr;
    });
}

class StreamReaderConventionTest : public ::testing::Test
{
protected:
    // A new log for each test, gathering what the kit reports while the test runs.
    KitErrorLog m_log;
};
}

TEST_F(StreamReaderConventionTest, ReadersStartPastTheFoundHeaderAndReadExactlyTheirChunk)
{
    for (const ReaderCase& reader : Readers())
    {
        // The bytes and the RwMemory are declared before the stream is opened and stay in scope
        // until it is closed.
        std::vector<RwUInt8> bytes = FileBytes(reader);
        ASSERT_FALSE(bytes.empty()) << reader.name;
        RwMemory memory;
        RwStream* stream = OpenBytes(bytes, memory);
        ASSERT_TRUE(RwStreamFindChunk(stream, reader.type, nullptr, nullptr)) << reader.name;
        // On failure the log text is part of the message, so the reader's own reason for refusing
        // is shown.
        EXPECT_TRUE(reader.read(stream)) << reader.name << ": " << m_log.Text();
        // The reader leaves the stream at the end of its chunk.
        RwChunkHeaderInfo next{};
        // A reader that took too few or too many bytes would leave the stream away from the
        // marker's header, and the type read here would not be rwID_TOC.
        ASSERT_NE(RwStreamReadChunkHeaderInfo(stream, &next), nullptr) << reader.name;
        EXPECT_EQ(next.type, rwID_TOC) << reader.name;
        RwStreamClose(stream, nullptr);
        // The log is not cleared between readers, so a successful read must add nothing to it at
        // all.
        EXPECT_EQ(m_log.Text(), "") << reader.name;
    }
}

TEST_F(StreamReaderConventionTest, ReadersRefuseAStreamStandingElsewhere)
{
    // A wrong place for the stream: what names it in failure messages, and place moves a newly
    // opened stream there, given the object's chunk type.
    struct Position
    {
        const char* what;
        std::function<void(RwStream*, RwUInt32)> place;
    };
    // None of these is just past the object's own header, the one place a reader accepts. A fatal
    // check inside a place function ends only that function; the reader is still called
    // afterwards.
    const Position positions[] = {
        {"at the start of the file", [](RwStream*, RwUInt32) {}},
        {"past another chunk's header",
         [](RwStream* s, RwUInt32) { ASSERT_TRUE(RwStreamFindChunk(s, rwID_STRING, nullptr, nullptr)); }},
        {"before the object's header (the header not yet read)",
         [](RwStream* s, RwUInt32) {
             // Steps over the leading string chunk by hand, header first and then its payload, so
             // the stream stands exactly on the object's header.
             RwChunkHeaderInfo info{};
             ASSERT_NE(RwStreamReadChunkHeaderInfo(s, &info), nullptr);
             ASSERT_NE(RwStreamSkip(s, info.length), nullptr);
         }},
        {"inside the object's payload",
         [](RwStream* s, RwUInt32 type) {
             ASSERT_TRUE(RwStreamFindChunk(s, type, nullptr, nullptr));
             // Four bytes too far: the right header was found, but the stream has since moved on
             // into the payload.
             ASSERT_NE(RwStreamSkip(s, 4), nullptr);
         }},
    };
    for (const ReaderCase& reader : Readers())
        for (const Position& position : positions)
        {
            // Every pair of reader and position gets its own bytes and stream, so no case inherits
            // a position from the one before.
            std::vector<RwUInt8> bytes = FileBytes(reader);
            RwMemory memory;
            RwStream* stream = OpenBytes(bytes, memory);
            position.place(stream, reader.type);
            // Cleared after placing the stream, so that what the checks below find was logged by
            // the reader itself.
            m_log.Clear();
            EXPECT_FALSE(reader.read(stream)) << reader.name << " " << position.what;
            // The message has to name the reader that refused and, by the next check, the function
            // the caller should have used to find the chunk.
            EXPECT_NE(m_log.Text().find(reader.name), std::string::npos)
                << reader.name << " " << position.what << ": " << m_log.Text();
            EXPECT_NE(m_log.Text().find("RwStreamFindChunk"), std::string::npos) << reader.name << " " << position.what;
            RwStreamClose(stream, nullptr);
        }
}

TEST_F(StreamReaderConventionTest, WrittenChunksReadBackAndWriteTheSameBytes)
{
    // What a reader builds writes out exactly what it read, so files stay
    // byte-identical through a read and a write.
    struct RoundTrip
    {
        const char* name;
        RwUInt32 type;
        std::function<bool(RwStream*)> write;
        // Reads the object from the given bytes, writes it again and returns the new bytes.
        std::function<std::vector<RwUInt8>(std::vector<RwUInt8>&)> rewrite;
    };
    const RoundTrip cases[] = {
        {"clump", rwID_CLUMP,
         [](RwStream* s) {
             RpClump* body = RtSampleBuildBody(nullptr);
             const bool ok = RpClumpStreamWrite(body, s) != nullptr;
             RpClumpDestroy(body);
             return ok;
         },
         [](std::vector<RwUInt8>& bytes) {
             RpClump* clump = ReadFoundChunk(bytes, rwID_CLUMP, RpClumpStreamRead);
             // A null clump makes this write report failure, so a failed read shows up as a
             // mismatch in the final comparison and never reaches RpClumpStreamWrite.
             std::vector<RwUInt8> again =
                 WriteToBytes([clump](RwStream* s) { return clump != nullptr && RpClumpStreamWrite(clump, s); });
             if (clump != nullptr)
                 RpClumpDestroy(clump);
             return again;
         }},
        {"world", rwID_WORLD,
         [](RwStream* s) {
             RpWorld* world = RtSampleBuildWorld(nullptr);
             const bool ok = RpWorldStreamWrite(world, s) != nullptr;
             RpWorldDestroy(world);
             return ok;
         },
         [](std::vector<RwUInt8>& bytes) {
             RpWorld* world = ReadFoundChunk(bytes, rwID_WORLD, RpWorldStreamRead);
             // Guarded like the clump above: with no world read, the write fails and the
             // comparison reports it.
             std::vector<RwUInt8> again =
                 WriteToBytes([world](RwStream* s) { return world != nullptr && RpWorldStreamWrite(world, s); });
             if (world != nullptr)
                 RpWorldDestroy(world);
             return again;
         }},
        {"animation", rwID_ANIMANIMATION,
         [](RwStream* s) {
             RtAnimAnimation* walk = RtSampleBuildWalk();
             const bool ok = RtAnimAnimationStreamWrite(walk, s) != nullptr;
             RtAnimAnimationDestroy(walk);
             return ok;
         },
         [](std::vector<RwUInt8>& bytes) {
             RtAnimAnimation* walk = ReadFoundChunk(bytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead);
             std::vector<RwUInt8> again = WriteToBytes(
                 [walk](RwStream* s) { return walk != nullptr && RtAnimAnimationStreamWrite(walk, s); });
             RtAnimAnimationDestroy(walk);
             return again;
         }},
    };
    for (const RoundTrip& c : cases)
    {
        std::vector<RwUInt8> bytes = WriteToBytes(c.write);
        // Without this, a write that produced nothing could compare equal to an empty rewrite and
        // pass.
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(c.rewrite(bytes), bytes) << c.name;
    }
}
