/*
 * Checks that an object owns its name through changes and copies, and that a singleton is built on
 * first use and anew after it is destroyed. The singleton test counts constructions in a
 * file-level counter that is not reset, so its totals fit a single run in a process.
 */
#include "core/Object.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ObjectTest, NameIsAnOwnedCopy)
{
    char buffer[] = "Camera01";
    Object object;
    EXPECT_EQ(object.GetName(), nullptr);
    object.SetName(buffer);
    buffer[0] = 'X';
    EXPECT_STREQ(object.GetName(), "Camera01");
    EXPECT_NE(object.GetName(), buffer);

    // Renaming to a part of the current name must not read freed memory.
    object.SetName(object.GetName() + 6);
    EXPECT_STREQ(object.GetName(), "01");

    object.SetName(nullptr);
    EXPECT_EQ(object.GetName(), nullptr);
}

TEST(ObjectTest, CopiesDoNotShareTheName)
{
    Object a;
    a.SetName("Lamp");
    Object b(a);
    a.SetName("Sun");
    EXPECT_STREQ(b.GetName(), "Lamp");
    b = a;
    EXPECT_STREQ(b.GetName(), "Sun");
    EXPECT_NE(a.GetName(), b.GetName());
}

namespace
{
int g_constructions = 0;
class CountedManager : public Singleton<CountedManager>
{
public:
    CountedManager() { ++g_constructions; }
    int value = 7;
};
}

TEST(SingletonTest, BuiltOnceOnFirstUseAndRebuiltAfterDestruction)
{
    EXPECT_FALSE(CountedManager::HasInstance());
    CountedManager* first = CountedManager::Instance();
    CountedManager* second = CountedManager::Instance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(g_constructions, 1);

    // A fresh object has value 7 from its initialiser, so writing 9 first lets the check below
    // tell a rebuilt instance from the old one.
    first->value = 9;
    CountedManager::DestroyInstance();
    EXPECT_FALSE(CountedManager::HasInstance());
    EXPECT_EQ(CountedManager::Instance()->value, 7);
    EXPECT_EQ(g_constructions, 2);
}
