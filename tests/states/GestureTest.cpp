/*
 * Tests stroke resampling, gesture matching and the loading of gesture template files, and pins
 * exact numeric results. Stroke points are resampled into a GestureTemplate of evenly spaced
 * directions scaled to 4096, and a GestureSet compares that template with its stored ones and
 * returns the best scorer. The file tests have GestureFileBuilder produce the bytes, write them to
 * a temporary folder through the fixture and load them from there. Damaged input is judged by how
 * many templates remain and whether an error was logged, since Load returns false even for a whole
 * file.
 */
#include "states/Gesture.h"

#include "core/FileSystem.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds gesture template files byte by byte, little-endian.
class GestureFileBuilder
{
public:
    // The count is written as given and never checked against the records added later, so a test
    // can declare 1000000 templates and supply one.
    explicit GestureFileBuilder(int32_t count)
    {
        // Eight filler bytes precede the template count. Files with this filler load without an
        // error, so the loader does not depend on their content.
        m_bytes.assign(8, 'x');
        Int(count);
    }

    // A record is 40 bytes of header (count 4, name 16, flag 4, bounds 16) followed by 12 bytes
    // per point. The bounds go out in the order bottom, right, top, left. The caller must pass
    // three floats per point, because nothing here compares xyz with points.
    GestureFileBuilder& Record(int32_t points, const char* name, int32_t flag, float bottom, float right, float top,
                               float left, const std::vector<float>& xyz)
    {
        Int(points);
        char text[16] = {};
        // Shorter names are padded with zeros, while a name of 16 or more characters fills the
        // field and leaves no terminator.
        std::memcpy(text, name, std::min<size_t>(std::strlen(name), 16));
        m_bytes.append(text, 16);
        Int(flag);
        Float(bottom);
        Float(right);
        Float(top);
        Float(left);
        for (float value : xyz)
            Float(value);
        return *this;
    }

    // A record of n points all pointing along (x, y).
    GestureFileBuilder& Uniform(int32_t points, const char* name, float x, float y)
    {
        std::vector<float> xyz;
        for (int i = 0; i < points; ++i)
            xyz.insert(xyz.end(), {x, y, 0.0f});
        return Record(points, name, 0, 0, 0, 0, 0, xyz);
    }

    // Returns a copy, so the bytes outlive a temporary builder used in a chained expression.
    std::string Bytes() const { return m_bytes; }

    void Int(int32_t value)
    {
        // Shifting the unsigned form keeps negative values well defined: -5 is written as FB FF FF
        // FF.
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    void Float(float value)
    {
        int32_t bits;
        // Copies the bit pattern instead of converting the value, so NaN and infinity reach the
        // file as they are.
        std::memcpy(&bits, &value, 4);
        Int(bits);
    }

private:
    std::string m_bytes;
};

// Sets only x and y of each point. The directions need not have unit length, and the name and
// bounds are left for the caller to set.
GestureTemplate Uniform(int points, float x, float y)
{
    GestureTemplate gesture(points);
    for (int i = 0; i < points; ++i)
    {
        gesture.GetPoint(i).x = x;
        gesture.GetPoint(i).y = y;
    }
    return gesture;
}

class GestureFileTest : public ::testing::Test
{
protected:
    // The file system instance is dropped before and after each test, so none is carried from one
    // test into the next.
    void SetUp() override { FileSystem::DestroyInstance(); }
    void TearDown() override { FileSystem::DestroyInstance(); }

    // Every call uses the same file name, so a test that loops over cases replaces the previous
    // case's file.
    std::string Write(const std::string& bytes)
    {
        m_folder.Write("tricks.gestures", bytes);
        return m_folder.Disk("tricks.gestures");
    }

    TempFolder m_folder;
};

TEST(NDSRectTest, ContainsIsHalfOpenAndGrowKeepsOppositeEdge)
{
    NDSRect<float> rect(10, 20, 5, 4);
    EXPECT_TRUE(rect.Contains(10.0f, 20.0f));
    EXPECT_TRUE(rect.Contains(14.9f, 23.9f));
    EXPECT_FALSE(rect.Contains(15.0f, 21.0f));
    EXPECT_FALSE(rect.Contains(12.0f, 24.0f));
    EXPECT_FALSE(rect.Contains(9.9f, 21.0f));

    // The right edge stays at 15 while x moves to 2, giving width 13; the bottom moves to 30,
    // giving height 10.
    rect.Grow(2.0f, 30.0f);
    EXPECT_EQ(rect.x, 2);
    EXPECT_EQ(rect.y, 20);
    EXPECT_EQ(rect.width, 13);
    EXPECT_EQ(rect.height, 10);
    rect.Grow(5.0f, 25.0f); // inside: unchanged
    EXPECT_EQ(rect.x, 2);
    EXPECT_EQ(rect.width, 13);
    // The width becomes 20.7 - 2 = 18.7, cut to 18. The bottom edge stays at 30 as y moves up to
    // 10, giving height 20.
    rect.Grow(20.7f, 10.0f);
    EXPECT_EQ(rect.width, 18);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.height, 20);
}

TEST(StrokeTest, PointsBeyondCapacityAreRefusedAndLengthTruncatesEachSegment)
{
    Stroke stroke(20, 90);
    for (int i = 0; i < 90; ++i)
        EXPECT_TRUE(stroke.AddPoint(i, i));
    EXPECT_FALSE(stroke.AddPoint(500, 500));
    EXPECT_EQ(stroke.GetCount(), 90);
    // 89 diagonal steps of sqrt(2), each counted as 1.
    EXPECT_EQ(stroke.GetLength(), 89);

    stroke.Reset();
    EXPECT_EQ(stroke.GetCount(), 0);
    EXPECT_EQ(stroke.GetLength(), 0);
    stroke.AddPoint(0, 0);
    EXPECT_EQ(stroke.GetLength(), 0);
    // A 3-4-5 step followed by a vertical step of 10 gives 15.
    stroke.AddPoint(3, 4);
    stroke.AddPoint(3, 14);
    EXPECT_EQ(stroke.GetLength(), 15);
}

TEST(StrokeTest, HorizontalStrokeGivesTwentyEqualDirectionsThatMatchThemselves)
{
    Stroke stroke(20, 90);
    // Nine points span 200 pixels, so the 20 samples lie 10 pixels apart, closer than the 25 pixel
    // spacing of the input.
    for (int x = 100; x <= 300; x += 25)
        stroke.AddPoint(x, 200);
    // The caller owns the template that CreateTemplate returns.
    std::unique_ptr<GestureTemplate> gesture(stroke.CreateTemplate());
    ASSERT_EQ(gesture->GetPointCount(), 20);
    EXPECT_EQ(gesture->GetName(), nullptr);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FLOAT_EQ(gesture->GetPoint(i).x, 4096.0f) << i;
        EXPECT_FLOAT_EQ(gesture->GetPoint(i).y, 0.0f) << i;
        EXPECT_FLOAT_EQ(gesture->GetPoint(i).z, 0.0f) << i;
    }
    // The bounds enclose the path formed by adding up the directions from the origin, not the
    // stroke's screen position: 20 steps of 4096 to the right, with no height.
    const NDSRect<float>& bounds = gesture->GetBounds();
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.y, 0);
    EXPECT_EQ(bounds.width, 20 * 4096);
    EXPECT_EQ(bounds.height, 0);

    // The score is the mean of (dot + 1) / 2 over the points and is not limited to 1: here dot is
    // 4096 * 4096, giving 8388608.5. Floats of this size are 1 apart, hence the wide tolerance.
    const float score = StandardAlgorithm::Shared().Compare(*gesture, *gesture);
    EXPECT_NEAR(score, (20.0 * 4096.0 * 4096.0 + 20.0) / 40.0, 1.0);
}

TEST(StrokeTest, ResamplingFollowsCornersInFixedPoint)
{
    // An L: ten samples right, then ten down.
    Stroke corner(20, 90);
    corner.AddPoint(0, 0);
    corner.AddPoint(100, 0);
    corner.AddPoint(100, 100);
    GestureTemplate lShape(20);
    corner.ToTemplate(lShape);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FLOAT_EQ(lShape.GetPoint(i).x, i < 10 ? 4096.0f : 0.0f) << i;
        EXPECT_FLOAT_EQ(lShape.GetPoint(i).y, i < 10 ? 0.0f : 4096.0f) << i;
    }
    EXPECT_EQ(lShape.GetBounds().width, 10 * 4096);
    EXPECT_EQ(lShape.GetBounds().height, 10 * 4096);

    // Step 11 * 256 / 4 = 704 along a 10 + 1 pixel hook: the last sample
    // lands on the corner's far end and turns part way down.
    Stroke hook(4, 90);
    hook.AddPoint(0, 0);
    hook.AddPoint(10, 0);
    hook.AddPoint(10, 1);
    GestureTemplate out(4);
    hook.ToTemplate(out);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(out.GetPoint(i).x, 4096.0f) << i;
        EXPECT_FLOAT_EQ(out.GetPoint(i).y, 0.0f) << i;
    }
    // Exact geometry from (8.25, 0) to (10, 1) would give about 3556 and 2032. The expected values
    // pin the fixed-point result, so a change to floating-point arithmetic would show up here.
    EXPECT_FLOAT_EQ(out.GetPoint(3).x, 3565.0f);
    EXPECT_FLOAT_EQ(out.GetPoint(3).y, 2028.0f);

    // Upward and leftward strokes give negative directions.
    Stroke up(5, 90);
    up.AddPoint(50, 80);
    up.AddPoint(50, 30);
    GestureTemplate upOut(5);
    up.ToTemplate(upOut);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(upOut.GetPoint(i).y, -4096.0f) << i;
    // The summed path runs from 0 up to -20480, so y is the negative end and the height stays
    // positive.
    EXPECT_EQ(upOut.GetBounds().y, -5 * 4096);
    EXPECT_EQ(upOut.GetBounds().height, 5 * 4096);
}

TEST(StrokeTest, StrokesWithoutLengthLeaveTheTemplateUnchanged)
{
    // Distinctive values in the points and bounds reveal any write to the output.
    GestureTemplate marked = Uniform(20, 7.0f, -3.0f);
    marked.GetBounds() = NDSRect<float>(1, 2, 3, 4);

    Stroke single(20, 90);
    single.AddPoint(40, 40);
    Stroke still(20, 90);
    still.AddPoint(40, 40);
    // Repeated points raise the count but not the length, so having several points is not enough
    // to give a stroke a direction.
    still.AddPoint(40, 40);
    still.AddPoint(40, 40);
    for (const Stroke* stroke : {&single, &still})
    {
        GestureTemplate out = marked;
        stroke->ToTemplate(out);
        ASSERT_EQ(out.GetPointCount(), 20);
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_FLOAT_EQ(out.GetPoint(i).x, 7.0f);
            EXPECT_FLOAT_EQ(out.GetPoint(i).y, -3.0f);
        }
        EXPECT_EQ(out.GetBounds().width, 3);
    }
}

TEST(GestureSetTest, ClosestMatchPrefersEarlierOnTiesAndIgnoresOtherSizes)
{
    GestureSet set(2);
    GestureTemplate right = Uniform(20, 1.0f, 0.0f);
    right.SetName("right");
    GestureTemplate rightAgain = right;
    rightAgain.SetName("right again");
    GestureTemplate down = Uniform(20, 0.0f, 1.0f);
    down.SetName("down");
    GestureTemplate shortRight = Uniform(5, 1.0f, 0.0f);
    shortRight.SetName("short");
    // The template of another size goes in first, so the later searches must pass over it or
    // choose it on score alone.
    set.Add(shortRight);
    set.Add(down);
    set.Add(right);
    set.Add(rightAgain);
    EXPECT_EQ(set.GetCount(), 4);
    // The third Add found the set full at 2 and grew it to 6. The growth from 1 to 4 in the tests
    // below fits the same rule, twice one more than the old capacity.
    EXPECT_EQ(set.GetCapacity(), 6);

    float score = 0.0f;
    const GestureTemplate* best = set.FindClosest(Uniform(20, 4096.0f, 0.0f), &score);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->GetName(), "right");
    // Each dot product is 4096, so the score is 4097 / 2 = 2048.5. Both "right" templates reach it
    // and the earlier one is kept.
    EXPECT_NEAR(score, (20.0 * 4096.0 + 20.0) / 40.0, 1e-3);

    // Opposite to everything: the scores are negative but above -1 only for
    // the templates of other sizes, which score 0.
    best = set.FindClosest(Uniform(20, -4096.0f, -4096.0f), &score);
    ASSERT_NE(best, nullptr);
    // The other three templates each score (-4096 + 1) / 2 = -2047.5, below the -1 that a search
    // starts from, so the 0 wins.
    EXPECT_STREQ(best->GetName(), "short");
    EXPECT_FLOAT_EQ(score, 0.0f);

    GestureSet empty(8);
    score = 5.0f;
    EXPECT_EQ(empty.FindClosest(right, &score), nullptr);
    // A search that finds nothing still writes the score, replacing the 5 with -1.
    EXPECT_FLOAT_EQ(score, -1.0f);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetCapacity(), 0);
    // The score pointer may be null when the caller wants only the template.
    EXPECT_EQ(set.FindClosest(right, nullptr), nullptr);
}

TEST(GestureSetTest, AddingATemplateOfTheSetItselfCopiesItBeforeTheArrayGrows)
{
    GestureSet set(1);
    GestureTemplate circle = Uniform(20, 0.0f, 1.0f);
    circle.SetName("circle");
    set.Add(circle);
    ASSERT_EQ(set.GetCapacity(), 1);

    // Full: the array grows while the argument still lies in it.
    set.Add(set.GetTemplate(0));
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetCapacity(), 4);
    // Checks both the element carried over by the growth and the new one, down to the last point.
    for (int i = 0; i < 2; ++i)
    {
        const GestureTemplate& copy = set.GetTemplate(i);
        EXPECT_STREQ(copy.GetName(), "circle") << i;
        ASSERT_EQ(copy.GetPointCount(), 20) << i;
        EXPECT_FLOAT_EQ(copy.GetPoint(19).y, 1.0f) << i;
    }
}

TEST_F(GestureFileTest, LoadsRecordsInOrderWithNamesFlagsBoundsAndPoints)
{
    GestureFileBuilder file(3);
    // The 16-character name loads as its first 15 characters. Width and height are subtracted
    // before truncation: 20.5 - 1.9 = 18.6 becomes 18, whereas truncating the edges first would
    // give 19.
    file.Record(2, "ABCDEFGHIJKLMNOP", 1, 10.7f, 20.5f, 2.2f, 1.9f, {1.0f, 2.0f, 3.0f, -4.0f, 5.5f, 6.0f});
    file.Uniform(20, "circle", 0.0f, 1.0f);
    file.Uniform(20, "line", 1.0f, 0.0f);
    GestureSet set(1);
    EXPECT_FALSE(set.Load(Write(file.Bytes()).c_str()));
    ASSERT_EQ(set.GetCount(), 3);
    // Loading adds to the existing storage: the capacity of 1 grows once to 4, enough for three
    // records.
    EXPECT_EQ(set.GetCapacity(), 4);

    const GestureTemplate& first = set.GetTemplate(0);
    EXPECT_STREQ(first.GetName(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(first.GetFlag());
    EXPECT_EQ(first.GetBounds().x, 1);
    EXPECT_EQ(first.GetBounds().y, 2);
    EXPECT_EQ(first.GetBounds().width, 18);
    EXPECT_EQ(first.GetBounds().height, 8);
    ASSERT_EQ(first.GetPointCount(), 2);
    EXPECT_FLOAT_EQ(first.GetPoint(1).x, -4.0f);
    EXPECT_FLOAT_EQ(first.GetPoint(1).y, 5.5f);
    EXPECT_FLOAT_EQ(first.GetPoint(1).z, 6.0f);
    EXPECT_STREQ(set.GetTemplate(1).GetName(), "circle");
    EXPECT_FALSE(set.GetTemplate(1).GetFlag());

    // A drawn horizontal line picks the "line" gesture.
    Stroke stroke(20, 90);
    stroke.AddPoint(10, 10);
    stroke.AddPoint(400, 12);
    std::unique_ptr<GestureTemplate> drawn(stroke.CreateTemplate());
    // The stroke falls 2 pixels over 390, so its directions are almost (4096, 0): "line" scores
    // about 2048, "circle" only about 11, and the two-point template 0.
    const GestureTemplate* best = set.FindClosest(*drawn, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->GetName(), "line");
}

// Bounds with no integer form (not a number, infinite or beyond the range)
// become 0 or the nearest limit and are reported; the template, whose
// bounds matching never uses, is kept with the ones after it.
TEST_F(GestureFileTest, BoundsWithoutAnIntegerFormAreLimitedAndReported)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The four floats follow the file's edge order, and the four integers are the expected
    // rectangle.
    struct Case
    {
        const char* what;
        float bottom, right, top, left;
        int x, y, width, height;
    };
    // Each size is limited after the subtraction. A NaN left edge makes both x and width 0 but
    // leaves y and height alone, and 3e9 - -3e9 = 6e9 becomes INT_MAX.
    const Case cases[] = {
        {"left not a number", 10.0f, 20.0f, 2.0f, nan, 0, 2, 0, 8},
        {"beyond the range", 3e9f, 1e30f, -3e9f, -1e30f, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {"infinite", inf, 5.0f, -inf, 1.0f, 1, INT_MIN, 4, INT_MAX},
    };
    for (const Case& c : cases)
    {
        GestureFileBuilder file(2);
        file.Record(1, "odd", 0, c.bottom, c.right, c.top, c.left, {1.0f, 0.0f, 0.0f});
        file.Uniform(3, "next", 0, 1);
        // The capture must exist before Load runs in order to see its messages; a new one per case
        // keeps the cases apart.
        LogCapture log;
        GestureSet set(8);
        set.Load(Write(file.Bytes()).c_str());
        ASSERT_EQ(set.GetCount(), 2) << c.what;
        const NDSRect<float>& bounds = set.GetTemplate(0).GetBounds();
        EXPECT_EQ(bounds.x, c.x) << c.what;
        EXPECT_EQ(bounds.y, c.y) << c.what;
        EXPECT_EQ(bounds.width, c.width) << c.what;
        EXPECT_EQ(bounds.height, c.height) << c.what;
        EXPECT_FLOAT_EQ(set.GetTemplate(0).GetPoint(0).x, 1.0f) << c.what;
        EXPECT_TRUE(log.Contains("template 0 has bounds beyond the integer range")) << c.what << "\n" << log.Text();
    }
}

TEST_F(GestureFileTest, DamagedFilesKeepWhatWasReadAndLogAnError)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int loaded;
        bool error;
    };
    // Each three-point record takes 40 + 36 = 76 bytes, so the file has 12 + 76 + 76 = 164. The
    // cuts below are measured from these sizes.
    const std::string two = GestureFileBuilder(2).Uniform(3, "a", 1, 0).Uniform(3, "b", 0, 1).Bytes();
    // Int adds a bare point count where the second record would start. At 12 bytes per point,
    // 0x7FFFFFFF points need more bytes than 32 bits can count.
    GestureFileBuilder badCount(2);
    badCount.Uniform(3, "a", 1, 0);
    badCount.Int(-5);
    GestureFileBuilder hugeCount(2);
    hugeCount.Uniform(3, "a", 1, 0);
    hugeCount.Int(0x7FFFFFFF);
    // A count of zero or less is an empty set without an error, while running out of data is an
    // error. A record cut short is dropped whole: losing one byte of "b" leaves only "a", and the
    // cut at 108 bytes ends 20 bytes into the second header.
    const std::vector<Case> cases = {
        {"whole", two, 2, false},
        {"no templates", GestureFileBuilder(0).Bytes(), 0, false},
        {"negative template count", GestureFileBuilder(-3).Bytes(), 0, false},
        {"header cut", two.substr(0, 10), 0, true},
        {"empty", "", 0, true},
        {"last record cut in its points", two.substr(0, two.size() - 1), 1, true},
        {"last record cut in its header", two.substr(0, 12 + 76 + 20), 1, true},
        {"more templates than data", GestureFileBuilder(1000000).Uniform(3, "a", 1, 0).Bytes(), 1, true},
        {"negative point count", badCount.Bytes(), 1, true},
        {"huge point count", hugeCount.Bytes(), 1, true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        GestureSet set(8);
        EXPECT_FALSE(set.Load(Write(c.bytes).c_str()));
        EXPECT_EQ(set.GetCount(), c.loaded) << c.what;
        EXPECT_EQ(log.Errors() > 0, c.error) << c.what << "\n" << log.Text();
    }

    LogCapture log;
    GestureSet set(8);
    // A file that cannot be opened leaves the set empty and is reported with its own message.
    EXPECT_FALSE(set.Load(m_folder.Disk("missing.gestures").c_str()));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(log.Contains("GestureSet::Load: cannot open")) << log.Text();
}

} // namespace
