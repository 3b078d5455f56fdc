/*
 * Exercises a factory that maps names to creator functions, using two small shapes whose number of
 * sides tells which creator ran. Creating an unknown name returns null and, when asked, raises an
 * alert, which the tests see as a recorded message box. Printing goes through the debug log, so
 * the fixture sets up a new Debug with a log file and reads that file back.
 */
#include "core/Debug.h"
#include "core/Factory.h"
#include "platform/os/MessageBox.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class Shape
{
public:
    // The tests delete shapes through a Shape pointer, so the destructor has to be virtual.
    virtual ~Shape() = default;
    virtual int Sides() const = 0;
};

class Triangle : public Shape
{
public:
    int Sides() const override { return 3; }
};

class Square : public Shape
{
public:
    int Sides() const override { return 4; }
};

// A creator hands over a new object; the tests put what Create returns in a unique_ptr to free it.
Shape* MakeTriangle()
{
    return new Triangle();
}

Shape* MakeSquare()
{
    return new Square();
}

class FactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Debug::DestroyInstance();
        platform::ClearRecordedMessageBoxes();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));
    }
    void TearDown() override
    {
        Debug::DestroyInstance();
        platform::ClearRecordedMessageBoxes();
    }

    std::string Log() const { return m_folder.Read("log.txt"); }

    TempFolder m_folder;
    Factory<Shape> m_factory;
};
}

TEST_F(FactoryTest, LookupIsExactAndCaseSensitive)
{
    m_factory.Register("Triangle", MakeTriangle);
    std::unique_ptr<Shape> shape(m_factory.Create("Triangle", true));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Sides(), 3);

    // Near misses: other case, a trailing space, a prefix and the empty name.
    for (const char* name : {"triangle", "TRIANGLE", "Triangle ", "Tri", ""})
    {
        EXPECT_FALSE(m_factory.Contains(name)) << name;
        EXPECT_EQ(m_factory.Create(name, false), nullptr) << name;
    }
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(FactoryTest, MissingNameAlertsOnlyWhenAsked)
{
    EXPECT_EQ(m_factory.Create("Hexagon", false), nullptr);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());

    EXPECT_EQ(m_factory.Create("Hexagon", true), nullptr);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "Factory: could not create\n\"Hexagon\"");
}

TEST_F(FactoryTest, RegisteringAgainReplacesTheCreator)
{
    m_factory.Register("Shape", MakeTriangle);
    m_factory.Register("Shape", MakeSquare);
    // One entry, and the shape has 4 sides: the later creator took the place of the first.
    EXPECT_EQ(m_factory.Entries().size(), 1u);
    std::unique_ptr<Shape> shape(m_factory.Create("Shape", false));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Sides(), 4);
}

// Order comes from the bytes of the names, not from registration: "GeF" sorts before "GeP".
TEST_F(FactoryTest, PrintListsNamesInByteOrder)
{
    for (const char* name : {"Lensflares", "GeParticleSystem", "ClumpElement", "AnimatedClumpElement",
                             "GeFastParticleSystem", "BillboardElement"})
        m_factory.Register(name, MakeTriangle);
    // A null title prints the default heading.
    m_factory.Print(nullptr);
    EXPECT_EQ(Log(), "Factory Entries:\n"
                     "  AnimatedClumpElement\n"
                     "  BillboardElement\n"
                     "  ClumpElement\n"
                     "  GeFastParticleSystem\n"
                     "  GeParticleSystem\n"
                     "  Lensflares\n"
                     "\n");
}

// Capitals have lower byte values than small letters, so "Fog" comes before "fog".
TEST_F(FactoryTest, PrintUsesTheTitleAndCapitalsSortFirst)
{
    m_factory.Register("fog", MakeTriangle);
    m_factory.Register("Fog", MakeTriangle);
    m_factory.Register("Clump", MakeTriangle);
    m_factory.Print("Registered Game Elements");
    EXPECT_EQ(Log(), "Registered Game Elements\n  Clump\n  Fog\n  fog\n\n");
}
