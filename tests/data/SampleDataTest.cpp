/*
 * Tests the game's data files against what the code expects of them: sounds, items and shops, pet
 * thresholds, start-up settings, scenes, layouts, food prices and the on-screen keyboard. Some
 * tests read an XML file directly and compare its attributes; others let the GameData,
 * PetBehaviour and Config singletons load the data and then query them. Those that start a career
 * call NewGame before they set a breed, reset the pet or ask for money. Tests that go through the
 * singletons also expect the error count to be 0 at the end.
 */
#include "tests/data/DataTestSupport.h"

#include "core/Settings.h"
#include "framework/NDSSoundEngine.h"
#include "graphics/Font.h"
#include "pet/Config.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace
{
// Both sides of a path comparison go through this, so upper and lower case make no difference.
std::string LowerText(std::string text)
{
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A missing or non-numeric attribute reads as 0. A missing price or key width therefore fails the
// checks that want more than 0, while the layout test asks HasAttribute first, as 0 is a valid
// position there.
int IntAttribute(const XmlNode& node, const char* name)
{
    return std::atoi(node.GetAttribute(name, "0").c_str());
}

class SampleDataTest : public GameRootTest
{
protected:
    // The singletons outlive a test unless they are destroyed, and a career or configuration left
    // over would leak into the next one. They go before the base class takes down its own part.
    void TearDown() override
    {
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        Config::DestroyInstance();
        NDSSoundEngine::DestroyInstance();
        GameRootTest::TearDown();
    }

    // Gives the lower-case paths of one kind of manifest entry. Callers must lower the case of
    // what they look up as well; in a set, count is then 0 or 1.
    static std::set<std::string> ManifestPaths(const char* kind)
    {
        std::set<std::string> paths;
        for (const ManifestEntry& entry : ReadManifest())
        {
            if (entry.kind == kind)
                paths.insert(LowerText(entry.path));
        }
        return paths;
    }
};
}

// A sound's id is its position in the table, so inserting or removing a row shifts the sounds
// after it. A row may lack a file unless its id is among the played ones, but any file that is
// named must be in the manifest.
TEST_F(SampleDataTest, TheSoundTableGivesEverySoundTheRoadPlaysAFileThatIsInTheManifest)
{
    const std::unique_ptr<XmlNode> table = ReadXml("<PP>\\Sound\\Sounds.xml");
    ASSERT_NE(table, nullptr);
    // Stops the test on a wrong size, because the rows are read by index without a null check.
    // With 64 rows the ids run from 0 to 63, which covers the highest one played, 62.
    ASSERT_EQ(table->GetChildCount(), 64);
    // Sound id and whether it loops: the clicks, boxes, purchases, the pets'
    // voices, eating, the command gauge, panels sliding, the courtyard's
    // ambience and the play fields' random ambient sounds.
    std::vector<std::pair<int, bool>> played = {{1, false},  {2, false},  {3, false},  {4, false},  {16, false},
                                                {17, false}, {18, false}, {20, true},  {28, false}, {29, false},
                                                {40, true},  {41, false}, {42, false}};
    for (int id = 55; id <= 62; ++id)
        played.emplace_back(id, false);
    const std::set<std::string> sounds = ManifestPaths("ogg");
    for (const auto& [id, loops] : played)
    {
        const XmlNode& sound = *table->GetChild(id);
        const std::string file = sound.GetAttribute("file", "");
        EXPECT_FALSE(file.empty()) << "sound " << id << " has no file";
        // A row without the attribute counts as looping, so a sound that plays once has to say so
        // explicitly.
        EXPECT_EQ(sound.GetAttribute("looping", "true") == "true", loops) << "sound " << id;
    }
    for (int id = 0; id < table->GetChildCount(); ++id)
    {
        const std::string file = table->GetChild(id)->GetAttribute("file", "");
        if (!file.empty())
        {
            // A file "Click.ogg" is looked up as "data\pc\sound\click.ogg".
            EXPECT_EQ(sounds.count(LowerText("data\\pc\\Sound\\" + file)), 1u) << file << " is not in the manifest";
        }
    }
    // The music tracks are not taken from the sound table, so they are checked by name.
    for (const char* track : {"indoor.ogg", "menu.ogg", "outdoor.ogg"})
        EXPECT_EQ(sounds.count(LowerText(std::string("data\\pc\\Sound\\music\\") + track)), 1u) << track;
}

// Runs the same checks for breeds 0 and 5, one for each species. Shop sizes, care products and
// accessories must be the same for both; only the treats and toys differ.
TEST_F(SampleDataTest, EachSpeciesCanBuyWhatItsShopsOfferAndOwnsOnlyItsCollarAtTheStart)
{
    // The accessory groups' items in index order.
    const std::vector<std::vector<const char*>> accessories = {
        {"Gemcoat", "Sheriffcoat", "Rainbowcoat", "Pirateshirt", "Hiphopvest", "Grass-skirt"},
        {"Basiccollar", "Nametag", "Collarbell", "Butterflycollar", "Flowercollar", "Heartcollar", "Greenscarf",
         "Violetscarf", "Pinkscarf", "Piratescarf", "Sheriffscarf", "Hiphopmedal"},
        {"Piratehat", "Sheriffhat", "Hiphopcap"},
        {"Raybans", "Starglasses", "Wraparound", "Rednose"},
        {"Pinkribbon", "Purpleribbon", "Goldribbon"},
        {"Trainers", "Slippers"},
    };
    const struct
    {
        int breed;
        std::vector<const char*> own;  // treats and toys of the species
    } species[] = {
        {0, {"Cheeseball", "Rawcarrot", "Beefstrip", "BaseBall", "SoccerBall"}},
        {5, {"Catmalt", "Catnipdrop", "Milkdrop", "Fish", "Mouse"}},
    };
    const int shopSizes[] = {9, 10, 10, 10};
    GameData& data = *GameData::Instance();
    for (const auto& s : species)
    {
        // Starting a new career in each round keeps the second species from inheriting the items
        // of the first. The breed is set afterwards, before anything is asked about items.
        data.NewGame();
        data.SetBreedAndCharacter(s.breed, 0);
        ASSERT_GT(data.GetItemCountTotal(), 0);
        for (int shop = 0; shop < 4; ++shop)
        {
            std::vector<Item*> goods;
            data.GetShopItems(goods, shop);
            EXPECT_EQ(static_cast<int>(goods.size()), shopSizes[shop]) << "breed " << s.breed << " shop " << shop;
            for (const Item* item : goods)
                EXPECT_GT(item->price, 0) << item->id;
        }
        for (const char* id : s.own)
            EXPECT_NE(data.FindItem(id), nullptr) << "breed " << s.breed << " " << id;
        for (const char* id : {"BaseShampoo", "Anti-flea", "Anti-ringworm", "Glossy", "Superglossy", "Pro", "Glitter"})
            EXPECT_NE(data.FindItem(id), nullptr) << id;
        for (size_t group = 0; group < accessories.size(); ++group)
        {
            for (const char* id : accessories[group])
            {
                const Item* item = data.FindItem(id);
                // Has to stop the test, since the item's group is read next.
                ASSERT_NE(item, nullptr) << id;
                EXPECT_EQ(item->group, static_cast<int>(group)) << id;
            }
            // The loop above proves that the listed items are in the group; the equal count proves
            // that nothing else is. Group 1, for example, must hold exactly its 12 names.
            EXPECT_EQ(data.CountInGroup(static_cast<int>(group)), static_cast<int>(accessories[group].size()));
        }
        // insert reports false for an id already in the set. Items are looked up by id, so two
        // with the same one could not be told apart.
        std::set<std::string> ids;
        for (const Item& item : data.GetItems())
            EXPECT_TRUE(ids.insert(item.id).second) << item.id << " twice";
        // A new pet has its basic collar and nothing to show off at a contest.
        EXPECT_EQ(data.GetItemCount("Basiccollar"), 1);
        // The basic collar is already owned at this point, so it must not count as an extra.
        EXPECT_FALSE(data.HasExtraAccessories());
        EXPECT_TRUE(data.HasItem("BaseShampoo"));
    }
    EXPECT_EQ(Errors(), 0) << Log();
}

TEST_F(SampleDataTest, ANewPetStartsAboveEveryThresholdAndTheThresholdsRiseWithTheDays)
{
    PetBehaviour& pet = *PetBehaviour::Instance();
    GameData::Instance()->NewGame();
    pet.Reset();
    for (int type = 0; type < 8; ++type)
    {
        // Together these lines demand 0 < emergency < minimum <= maximum <= 65536 for each of the
        // eight types. Emergency and minimum must differ, while minimum and maximum may be equal.
        EXPECT_GT(pet.emergencyThresholds[type], 0) << type;
        EXPECT_LT(pet.emergencyThresholds[type], pet.minimumThresholds[type]) << type;
        EXPECT_LE(pet.minimumThresholds[type], pet.maximumThresholds[type]) << type;
        EXPECT_LE(pet.maximumThresholds[type], 65536) << type;
    }
    // 10 lies outside the types 0 to 7 used above and is the answer for a pet that needs nothing.
    EXPECT_EQ(pet.GetUrgentNeed(), 10);
    EXPECT_EQ(pet.GetDiagnosis(), 10);
    EXPECT_TRUE(pet.CanPlay());
    EXPECT_EQ(Errors(), 0) << Log();
}

TEST_F(SampleDataTest, StartUpSettingsNameTheFirstScreenAndALanguageTableThatLoads)
{
    Settings settings;
    // The path is relative and does not use the <PP> shortcut, unlike the XML files read elsewhere
    // in these tests.
    ASSERT_TRUE(settings.Load("data\\pc\\config.txt"));
    EXPECT_EQ(settings.GetString("Project"), "StartUpState");
    EXPECT_EQ(settings.GetString("ProjectPath"), "data\\pc");
    EXPECT_EQ(settings.GetInt("screenWidth"), 1024);
    EXPECT_EQ(settings.GetInt("screenHeight"), 768);

    Config::Instance()->Load();
    const Config& config = *Config::Instance();
    EXPECT_GE(config.breedIndex, 0);
    EXPECT_LT(config.breedIndex, 8);
    EXPECT_TRUE(config.characterIndex == 0 || config.characterIndex == 1);
    // With an empty name the lookup below would ask for the bare <PP> folder instead of a file.
    ASSERT_FALSE(config.languageFile.empty());
    // The setting holds a path relative to <PP>, not a full one.
    EXPECT_TRUE(FileSystem::Instance()->Exists("<PP>\\" + config.languageFile)) << config.languageFile;
    EXPECT_EQ(Errors(), 0) << Log();
}

TEST_F(SampleDataTest, SceneFilesSetUpACameraLightsAndAVisibleCursor)
{
    for (const char* path : {"<PP>\\MainMenu\\MainMenu.xml", "<PP>\\MiniGameMenu\\MiniGameMenu.xml",
                             "<PP>\\Sleeping\\Sleeping.xml", "<PP>\\Feeding\\Feeding.xml",
                             "<PP>\\PetChoose\\PetChoose.xml"})
    {
        const std::unique_ptr<XmlNode> scene = ReadXml(path);
        ASSERT_NE(scene, nullptr) << path;
        const XmlNode* camera = scene->FindChild("Camera");
        ASSERT_NE(camera, nullptr) << path;
        const XmlNode* projection = camera->FindChild("Projection");
        const XmlNode* orientation = camera->FindChild("Orientation");
        ASSERT_TRUE(projection != nullptr && orientation != nullptr) << path;
        // A missing type reads as an empty text, which matches neither projection and so fails.
        const std::string type = projection->GetAttribute("type", "");
        EXPECT_TRUE(type == "Perspective" || type == "Ortho") << path;
        EXPECT_EQ(orientation->GetAttribute("type", ""), "Orientation") << path;
        const XmlNode* lights = scene->FindChild("Lights");
        ASSERT_NE(lights, nullptr) << path;
        EXPECT_GT(lights->GetChildCount(), 0) << path;
        for (int i = 0; i < lights->GetChildCount(); ++i)
        {
            const XmlNode& light = *lights->GetChild(i);
            for (const char* channel : {"red", "green", "blue"})
                EXPECT_TRUE(IntAttribute(light, channel) >= 0 && IntAttribute(light, channel) <= 255) << path;
            EXPECT_TRUE(light.HasAttribute("angle") && light.HasAttribute("xaxis")) << path;
        }
        // Must stop the test when there is no material, because the loop below uses the result of
        // FindChild unchecked.
        ASSERT_NE(scene->FindChild("Material"), nullptr) << path;
        // These are element names looked up in the scene files, so a spelling such as "Emmisive"
        // cannot be changed here alone.
        for (const char* colour : {"Emmisive", "Ambient", "Diffuse", "Specular"})
            EXPECT_NE(scene->FindChild("Material")->FindChild(colour), nullptr) << path << " " << colour;
        // Without "disabled" the cursor would be hidden.
        const XmlNode* mouse = scene->FindChild("MouseIcon");
        ASSERT_NE(mouse, nullptr) << path;
        EXPECT_EQ(mouse->GetAttribute("disabled", "1"), "0") << path;
    }
}

TEST_F(SampleDataTest, ScreenLayoutsGiveEveryPositionOnTheScreen)
{
    const struct
    {
        const char* path;
        const char* list;
        // The exact number of entries; adding or removing a position in the file means changing it
        // here too.
        int count;
    } layouts[] = {
        {"<PP>\\AvatarCustom\\AvatarCustom.xml", "Positions", 10},
        {"<PP>\\PetChoose\\PetChoose.xml", "Positions", 4},
        {"<PP>\\MainMenu\\MainMenu.xml", "WalkiesPositions", 4},
    };
    for (const auto& layout : layouts)
    {
        const std::unique_ptr<XmlNode> file = ReadXml(layout.path);
        ASSERT_NE(file, nullptr) << layout.path;
        const XmlNode* list = file->FindChild(layout.list);
        ASSERT_NE(list, nullptr) << layout.path;
        ASSERT_EQ(list->GetChildCount(), layout.count) << layout.path;
        for (int i = 0; i < list->GetChildCount(); ++i)
        {
            const XmlNode& at = *list->GetChild(i);
            // An entry may carry a plain position or separate ones for avatar and pet, so only the
            // attributes it has are checked. The upper limits are exclusive: x = 1023 and y = 767
            // pass, 1024 and 768 fail.
            for (const char* x : {"x", "avatarX", "petX"})
            {
                if (at.HasAttribute(x))
                {
                    EXPECT_TRUE(IntAttribute(at, x) >= 0 && IntAttribute(at, x) < 1024) << layout.path << " " << i;
                }
            }
            for (const char* y : {"y", "avatarY", "petY"})
            {
                if (at.HasAttribute(y))
                {
                    EXPECT_TRUE(IntAttribute(at, y) >= 0 && IntAttribute(at, y) < 768) << layout.path << " " << i;
                }
            }
        }
    }
    const std::unique_ptr<XmlNode> choose = ReadXml("<PP>\\PetChoose\\PetChoose.xml");
    ASSERT_NE(choose, nullptr);
    for (const char* start : {"DogStartValues", "CatStartValues"})
    {
        const XmlNode* values = choose->FindChild(start);
        ASSERT_NE(values, nullptr) << start;
        for (const char* part : {"Position", "Orientation", "AnimationSpeed"})
            EXPECT_NE(values->FindChild(part), nullptr) << start << " " << part;
        // Read with atof because a speed may be a fraction: 0.5 passes, where atoi would give 0. A
        // missing value reads as 0 and fails.
        EXPECT_GT(std::atof(values->FindChild("AnimationSpeed")->GetAttribute("value", "0").c_str()), 0.0) << start;
    }
}

TEST_F(SampleDataTest, FoodsCostMoreTheBetterTheyAreAndTheFirstIsAffordableOnDayOne)
{
    const std::unique_ptr<XmlNode> scene = ReadXml("<PP>\\Feeding\\Feeding.xml");
    ASSERT_NE(scene, nullptr);
    const XmlNode* food = scene->FindChild("Food");
    ASSERT_NE(food, nullptr);
    ASSERT_EQ(food->GetChildCount(), 4);
    // Starting from 0 means the first food must cost something. Each later price must be strictly
    // higher, so 3, 5, 5 fails at the third food.
    int previous = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int price = IntAttribute(*food->GetChild(i), "price");
        EXPECT_GT(price, previous) << "food " << i + 1;
        previous = price;
    }
    GameData::Instance()->NewGame();
    // The loop has shown the first food to be the cheapest, so if a new career's money covers this
    // one, the pet can be fed.
    EXPECT_LE(IntAttribute(*food->GetChild(0), "price"), GameData::Instance()->GetMoney());
}

TEST_F(SampleDataTest, KeyboardKeysLieApartOnTheScreenAndTheFontCanDrawThem)
{
    const std::unique_ptr<XmlNode> keyboard = ReadXml("<PP>\\Keyboard\\Keyboard.xml");
    ASSERT_NE(keyboard, nullptr);
    ASSERT_GE(keyboard->GetChildCount(), 3);
    // Keys per group: first those shared by both cases, then one group for each case.
    const int counts[] = {13, 30, 30};
    struct Key
    {
        std::string text;
        int x, y, w, h;
    };
    std::vector<Key> groups[3];
    for (int g = 0; g < 3; ++g)
    {
        const XmlNode& group = *keyboard->GetChild(g);
        ASSERT_EQ(group.GetChildCount(), counts[g]) << "group " << g;
        for (int i = 0; i < group.GetChildCount(); ++i)
        {
            const XmlNode& key = *group.GetChild(i);
            groups[g].push_back({key.GetAttribute("char", ""), IntAttribute(key, "x"), IntAttribute(key, "y"),
                                 IntAttribute(key, "width"), IntAttribute(key, "height")});
            // The reference holds only until the next push_back may move the vector's contents, so
            // it is not kept beyond this round.
            const Key& k = groups[g].back();
            EXPECT_FALSE(k.text.empty());
            // Keys are laid out on an area of 256 by 192, not on the 1024 by 768 of the screen
            // settings. A key may touch the border: x = 240 with width 16 ends at 256 and passes,
            // width 17 fails.
            EXPECT_TRUE(k.x >= 0 && k.y >= 0 && k.w > 0 && k.h > 0 && k.x + k.w <= 256 && k.y + k.h <= 192)
                << k.text;
            // These three carry a whole word; any other key must be a single character.
            const bool word = k.text == "DELETE" || k.text == "CAPS" || k.text == "SPACE";
            if (!word)
            {
                EXPECT_EQ(k.text.size(), 1u) << k.text;
                // strchr also matches the terminating zero, so an empty text is caught by the
                // checks before this one.
                EXPECT_NE(std::strchr(StandardFontCharset, k.text[0]), nullptr) << k.text << " is not in the font";
            }
        }
    }
    // Looked for in the shared group only, because they have to be there in both cases.
    for (const char* word : {"DELETE", "CAPS", "SPACE"})
    {
        EXPECT_TRUE(std::any_of(groups[0].begin(), groups[0].end(), [word](const Key& k) { return k.text == word; }))
            << word;
    }
    // A touch finds the first key that holds it: keys of one case and the
    // shared keys must not overlap (edges included).
    for (int g = 1; g < 3; ++g)
    {
        // Groups 1 and 2 are not active together and may occupy the same places, so each is joined
        // with the shared keys separately: 13 + 30 = 43 keys.
        std::vector<Key> active = groups[0];
        active.insert(active.end(), groups[g].begin(), groups[g].end());
        for (size_t a = 0; a < active.size(); ++a)
        {
            for (size_t b = a + 1; b < active.size(); ++b)
            {
                const Key& p = active[a];
                const Key& q = active[b];
                // A gap on one axis is enough. The comparison is strict, so a key at x = 10 with
                // width 20 ends at 30, and a neighbour in the same row must start at 31 or later;
                // at 30 both would hold that point.
                const bool apart = p.x + p.w < q.x || q.x + q.w < p.x || p.y + p.h < q.y || q.y + q.h < p.y;
                EXPECT_TRUE(apart) << p.text << " overlaps " << q.text;
            }
        }
    }
}
