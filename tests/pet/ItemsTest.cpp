/*
 * Checks how the item catalogue in shared/items.xml becomes the inventory, and how the inventory
 * is searched, counted and changed. A test writes a catalogue first and then calls LoadItems or
 * SetBreedAndCharacter, which reads it in; the breed decides which section comes before the common
 * one. The later queries by id, shop and group all work on that one ordered list, so the expected
 * places and counts follow from the catalogue text.
 */
#include "tests/pet/PetTestSupport.h"

#include <vector>

namespace
{
// Treat occurs twice with different prices, the collar has no shop, and Glitter has no group. The
// index attribute is not the place in the inventory: the first Treat has index 10 but lands at
// place 2 for a dog.
const char* const kCatalogue = "<Items>\n"
                               "  <Both>\n"
                               "    <Item id=\"Treat\" index=\"10\" price=\"2\" shop=\"1\"/>\n"
                               "    <Item id=\"Basiccollar\" index=\"20\" count=\"1\" group=\"1\"/>\n"
                               "    <Item id=\"Nametag\" index=\"21\" price=\"15\" shop=\"3\" group=\"1\"/>\n"
                               "    <Thing id=\"Gemcoat\" index=\"22\" price=\"40\" shop=\"3\" group=\"0\"/>\n"
                               "    <Item id=\"Glitter\" index=\"23\" price=\"10\" shop=\"3\"/>\n"
                               "    <Item id=\"Treat\" index=\"99\" price=\"77\" shop=\"2\"/>\n"
                               "  </Both>\n"
                               "  <DogOnly>\n"
                               "    <Item id=\"Ball\" index=\"0\" count=\"2\" price=\"5\" shop=\"0\"/>\n"
                               "    <Item id=\"Rope\" index=\"1\" price=\"6\" shop=\"0\"/>\n"
                               "  </DogOnly>\n"
                               "  <CatOnly>\n"
                               "    <Item id=\"Mouse\" index=\"0\" count=\"1\" price=\"5\" shop=\"0\"/>\n"
                               "  </CatOnly>\n"
                               "</Items>\n";

// Keeps order and repeats, so one comparison covers both the sequence of sections and their
// content.
std::vector<std::string> Ids()
{
    std::vector<std::string> ids;
    for (const Item& item : GameData::Instance()->GetItems())
        ids.push_back(item.id);
    return ids;
}
}

TEST_F(PetDataTest, InventoryIsTheBreedsSectionThenBoth)
{
    WriteData("shared/items.xml", kCatalogue);
    GameData* data = GameData::Instance();
    // Breed 3 takes the DogOnly items and breed 4 the CatOnly ones. Changing the breed rebuilds
    // the list instead of adding to it, so 2 + 6 entries become 1 + 6 = 7. Element names do not
    // matter: Gemcoat comes from a Thing.
    data->SetBreedAndCharacter(3, 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Ball", "Rope", "Treat", "Basiccollar", "Nametag", "Gemcoat", "Glitter", "Treat"}));
    data->SetBreedAndCharacter(4, 1);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Mouse", "Treat", "Basiccollar", "Nametag", "Gemcoat", "Glitter", "Treat"}));
    EXPECT_EQ(data->GetItemCountTotal(), 7);
}

TEST_F(PetDataTest, ItemAttributesAndTheirDefaults)
{
    WriteData("shared/items.xml", "<Items><Both><Item/><Item id=\"Ball\" index=\"4\" count=\"2\" price=\"9\" shop=\"1\" group=\"5\"/>"
                                  "<Item id=\"Bone\" price=\"x\"/></Both></Items>");
    GameData* data = GameData::Instance();
    data->LoadItems();
    // Must hold before going on, because GetItem gives null past the end and the pointers below
    // are used unchecked.
    ASSERT_EQ(data->GetItemCountTotal(), 3);
    // Without attributes, count and price fall back to 0, but index, shop and group to -1, since 0
    // is a real shop and a real group.
    const Item* bare = data->GetItem(0);
    EXPECT_EQ(bare->id, "");
    EXPECT_EQ(bare->index, -1);
    EXPECT_EQ(bare->count, 0);
    EXPECT_EQ(bare->price, 0);
    EXPECT_EQ(bare->shop, -1);
    EXPECT_EQ(bare->group, -1);
    const Item* ball = data->GetItem(1);
    EXPECT_EQ(ball->index, 4);
    EXPECT_EQ(ball->count, 2);
    EXPECT_EQ(ball->price, 9);
    EXPECT_EQ(ball->shop, 1);
    EXPECT_EQ(ball->group, 5);
    EXPECT_EQ(data->GetItemPrice("Bone"), 0);
    EXPECT_EQ(data->GetItem(3), nullptr);
    EXPECT_EQ(data->GetItem(-1), nullptr);
}

TEST_F(PetDataTest, LookupsTakeTheFirstItemOfAnId)
{
    WriteData("shared/items.xml", kCatalogue);
    GameData* data = GameData::Instance();
    data->SetBreedAndCharacter(0, 0);
    // Ball and Rope take places 0 and 1, so the first Treat is at 2, and its price of 2 wins over
    // the later 77. An unknown id gives null from FindItem but 0 from FindItemIndex, which is also
    // the place of Ball; use FindItem to learn whether an id exists.
    EXPECT_EQ(data->FindItemIndex("Treat"), 2);
    EXPECT_EQ(data->GetItemPrice("Treat"), 2);
    EXPECT_EQ(data->FindItem("Treat"), data->GetItem(2));
    EXPECT_EQ(data->FindItem("Nothing"), nullptr);
    EXPECT_EQ(data->FindItemIndex("Nothing"), 0);
    EXPECT_EQ(data->FindItemIndex("treat"), 0);
}

TEST_F(PetDataTest, OwnedCountsChangeOnlyForKnownIds)
{
    WriteData("shared/items.xml", kCatalogue);
    GameData* data = GameData::Instance();
    data->SetBreedAndCharacter(0, 0);
    EXPECT_EQ(data->GetItemCount("Ball"), 2);
    data->AddItemCount("Ball", -1);
    EXPECT_EQ(data->GetItemCount("Ball"), 1);
    data->IncrementItemCount("Rope");
    EXPECT_TRUE(data->HasItem("Rope"));
    data->SetItemCount("Rope", 0);
    EXPECT_FALSE(data->HasItem("Rope"));

    // Changes to an unknown id are dropped and add no entry, so the total stays 2 + 6 = 8.
    data->SetItemCount("Unknown", 5);
    data->AddItemCount("Unknown", 1);
    data->IncrementItemCount("Unknown");
    EXPECT_EQ(data->GetItemCount("Unknown"), 0);
    EXPECT_EQ(data->GetItemPrice("Unknown"), 0);
    EXPECT_FALSE(data->HasItem("Unknown"));
    EXPECT_EQ(data->GetItemCountTotal(), 8);
}

TEST_F(PetDataTest, ShopsAndGroupsListInInventoryOrder)
{
    WriteData("shared/items.xml", kCatalogue);
    GameData* data = GameData::Instance();
    data->SetBreedAndCharacter(1, 0);
    // Matches are added behind what the vector already holds: three from shop 3, then Ball and
    // Rope from shop 0, make 5. Pass an empty vector to get one shop alone.
    std::vector<Item*> shop;
    data->GetShopItems(shop, 3);
    ASSERT_EQ(shop.size(), 3u);
    EXPECT_EQ(shop[0]->id, "Nametag");
    EXPECT_EQ(shop[1]->id, "Gemcoat");
    EXPECT_EQ(shop[2]->id, "Glitter");
    data->GetShopItems(shop, 0);  // appends
    EXPECT_EQ(shop.size(), 5u);
    std::vector<Item*> none;
    data->GetShopItems(none, -1);  // items without a "shop" carry -1
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->id, "Basiccollar");

    // CountInGroup counts entries whether owned or not, so the collar and the name tag make 2, of
    // which only the collar is owned. Items without a group do not fall into group 0.
    EXPECT_EQ(data->CountInGroup(1), 2);
    EXPECT_EQ(data->CountOwnedInGroup(1), 1);
    EXPECT_EQ(data->CountInGroup(0), 1);
    EXPECT_EQ(data->CountOwnedInGroup(0), 0);
    EXPECT_EQ(data->CountInGroup(4), 0);
}

TEST_F(PetDataTest, ExtraAccessoriesCountTheCollarToGlitterRange)
{
    WriteData("shared/items.xml", kCatalogue);
    GameData* data = GameData::Instance();
    data->SetBreedAndCharacter(0, 0);
    // For a dog the range runs from the collar at place 3 to Glitter at 6. The answer is whether
    // the count owned there differs from 1, which takes for granted that the collar itself is
    // owned.
    EXPECT_FALSE(data->HasExtraAccessories());  // only the basic collar
    data->SetItemCount("Gemcoat", 1);
    EXPECT_TRUE(data->HasExtraAccessories());
    data->SetItemCount("Gemcoat", 0);
    data->SetItemCount("Basiccollar", 0);
    EXPECT_TRUE(data->HasExtraAccessories());  // owning nothing also differs from 1
    data->SetItemCount("Basiccollar", 1);
    data->SetItemCount("Ball", 5);  // outside the range
    EXPECT_FALSE(data->HasExtraAccessories());
    data->GetItem(7)->count = 4;  // the second treat, after the glitter: outside too
    EXPECT_FALSE(data->HasExtraAccessories());
    data->SetItemCount("Glitter", 1);  // the range ends with the glitter itself
    EXPECT_TRUE(data->HasExtraAccessories());

    // Glitter missing: its index reads 0, below the collar's, so the range is empty.
    WriteData("shared/items.xml", "<Items><Both><I id=\"A\"/><I id=\"B\"/><I id=\"C\"/><I id=\"D\"/><I id=\"E\"/>"
                                  "<I id=\"Basiccollar\" count=\"1\"/></Both></Items>");
    data->LoadItems();
    EXPECT_EQ(data->FindItemIndex("Basiccollar"), 5);
    EXPECT_EQ(data->FindItemIndex("Glitter"), 0);
    // True although only a collar is owned: the range from 5 to 0 holds nothing, and 0 differs
    // from 1.
    EXPECT_TRUE(data->HasExtraAccessories());

    // The collar first and the glitter missing: both read 0, so the range is the collar alone.
    WriteData("shared/items.xml", "<Items><Both><I id=\"Basiccollar\" count=\"1\"/><I id=\"Ball\" count=\"2\"/>"
                                  "</Both></Items>");
    data->LoadItems();
    EXPECT_FALSE(data->HasExtraAccessories());
}

TEST_F(PetDataTest, MissingOrBrokenCatalogueLeavesTheInventoryEmpty)
{
    GameData* data = GameData::Instance();
    WriteData("shared/items.xml", kCatalogue);
    data->LoadItems();
    ASSERT_GT(data->GetItemCountTotal(), 0);
    // The load before this filled the inventory, so finding it empty afterwards shows that a
    // failed load clears the old items.
    std::filesystem::remove(m_root.Disk("data/pc/shared/items.xml"));
    data->LoadItems();
    EXPECT_EQ(data->GetItemCountTotal(), 0);
    EXPECT_GT(Errors(), 0);
    EXPECT_EQ(data->GetItemCount("Ball"), 0);
    EXPECT_FALSE(data->HasItem("Ball"));

    WriteData("shared/items.xml", "<Items><Both><Item id=\"Ball\" count=\"1\"/></Both><CatOnly>");
    data->LoadItems();
    // The text breaks off after a complete Ball entry, so both outcomes are accepted: the ball was
    // kept or nothing was.
    EXPECT_LE(data->GetItemCountTotal(), 1);
    WriteData("shared/items.xml", "not xml at all");
    data->LoadItems();
    EXPECT_EQ(data->GetItemCountTotal(), 0);
}
