#include "devtools/Ps2Server.h"
#include "devtools/RemoteEditor.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "tests/core/FullDevice.h"
#include "tests/core/LogCapture.h"
#include "tests/platform/net/FakeKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// An object with a few parameters of different kinds, as the level's
// elements have.
class Tuner : public Object
{
public:
    float gain = 0.25f;
    int steps = 3;
    std::string label = "left speaker";

    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Tuner", section);
        serializer.Float("gain", &gain);
        serializer.Int("steps", &steps);
        serializer.String("label", &label);
        serializer.EndSection();
    }
};

// Builds a parameter page into a list of lines ("bool PS2 connect=0") and,
// when reading, answers entries from a table of typed-in values.
class PageRecorder : public Serializer
{
public:
    bool reading = false;
    std::map<std::string, std::string> answers;
    std::vector<std::string> lines;

    bool IsWriting() override { return !reading; }
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char*, Vector3*) override {}
    void String(const char* key, std::string* value) override
    {
        if (reading && answers.count(key) != 0)
            *value = answers[key];
        lines.push_back(std::string("string ") + key + "=" + *value);
    }
    void Bool(const char* key, bool* value) override
    {
        if (reading && answers.count(key) != 0)
            *value = answers[key] == "1";
        lines.push_back(std::string("bool ") + key + "=" + (*value ? "1" : "0"));
    }
    void Float(const char*, float*) override {}
    void Int(const char*, int*) override {}
    void SerializeObject(const char*, Object*) override {}
    void BeginSection(const char* type, const char* name) override
    {
        lines.push_back(std::string("begin ") + type + " " + name);
    }
    void EndSection() override { lines.push_back("end"); }
    void Hint(const char* hint, const char*) override { lines.push_back(std::string("hint ") + hint); }
};

std::vector<std::string> BuildPage()
{
    PageRecorder page;
    RemoteEditor::Instance()->Serialize(page, "Remote Editor");
    return page.lines;
}

// Reads the page back with the given values typed in; returns what it
// visited.
std::vector<std::string> SubmitPage(const std::map<std::string, std::string>& answers)
{
    PageRecorder page;
    page.reading = true;
    page.answers = answers;
    RemoteEditor::Instance()->Serialize(page, "Remote Editor");
    return page.lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& entry : lines)
    {
        if (entry == line)
            return true;
    }
    return false;
}

// A port where nothing listens.
std::string RefusingAddress()
{
    uint16_t port = 0;
    {
        FakeKit closed(FakeKit::Reply::Deaf);
        port = closed.Port();
    }
    return "127.0.0.1:" + std::to_string(port);
}

class RemoteEditorLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Ps2Server::DestroyInstance();
        RemoteEditor::DestroyInstance();
        Ps2Server::Instance()->SetTimeouts(1000, 300);
    }
    void TearDown() override
    {
        // Closes any link while the kit of the test still exists.
        Ps2Server::DestroyInstance();
        RemoteEditor::DestroyInstance();
    }

    LogCapture log;
};

TEST_F(RemoteEditorLinkTest, MessageTravelsAsLengthTypeAndTextWithoutTerminator)
{
    FakeKit kit;
    Ps2Server* server = Ps2Server::Instance();
    ASSERT_TRUE(server->Connect(kit.Address().c_str()));
    EXPECT_TRUE(log.Contains("Ps2Server::Connect 127.0.0.1\n"));
    EXPECT_TRUE(log.Contains("\nAttempting to connect to the PS2 debug unit...\n"));
    EXPECT_TRUE(log.Contains("Connected to PS2\n  connected: 1\n"));

    EXPECT_TRUE(RemoteEditor::Instance()->SendMessageText("hello"));
    const std::vector<FakeKit::Message> messages = kit.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const unsigned char expected[8] = {9, 0, 0, 0, 11, 0, 0, 0};
    EXPECT_EQ(std::memcmp(messages[0].header, expected, sizeof(expected)), 0);
    EXPECT_EQ(messages[0].text, "MSG hello");
    EXPECT_EQ(messages[0].text.size(), 9u);
}

TEST_F(RemoteEditorLinkTest, ObjectUploadCarriesSettingsTextThatRebuildsTheObject)
{
    FakeKit kit;
    Ps2Server* server = Ps2Server::Instance();
    ASSERT_TRUE(server->Connect(kit.Address().c_str()));

    Tuner tuner;
    tuner.SetName("Speaker Tuner");
    tuner.gain = 0.75f;
    tuner.steps = 12;
    tuner.label = "right speaker";
    EXPECT_TRUE(RemoteEditor::Instance()->OnObjectUpdated(&tuner));

    const std::vector<std::string> texts = kit.Texts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "OBJECT");
    EXPECT_EQ(texts[1], "Speaker Tuner");
    EXPECT_EQ(texts.back(), "OBJECT END");
    EXPECT_FALSE(std::filesystem::exists(Ps2Server::kScratchFile));
    EXPECT_FALSE(std::filesystem::exists(Ps2Server::kUploadFile));
    // One message per line: class line, section line, "{", three values, "}"
    // and the blank line that ends the text.
    EXPECT_EQ(texts.size(), 2u + 8u + 1u) << testing::PrintToString(texts);

    std::string settings;
    for (size_t i = 2; i + 1 < texts.size(); ++i)
    {
        EXPECT_EQ(texts[i].find('\n'), texts[i].size() - 1) << "one line per message: " << texts[i];
        settings += texts[i];
    }
    TempFolder folder;
    folder.Write("upload.txt", settings);
    File* file = FileSystem::Instance()->OpenReadText(folder.Engine("upload.txt"), false);
    ASSERT_NE(file, nullptr);
    Tuner rebuilt;
    {
        AsciiSerializer reader(file, false);
        reader.SerializeObject("XXX", &rebuilt);
    }
    FileSystem::Instance()->Close(file);
    EXPECT_FLOAT_EQ(rebuilt.gain, 0.75f);
    EXPECT_EQ(rebuilt.steps, 12);
    EXPECT_EQ(rebuilt.label, "right speaker");
}

TEST_F(RemoteEditorLinkTest, CameraIsUploadedOnlyWithOverrideOnAndALink)
{
    Tuner camera;
    camera.SetName("Game Camera");
    RemoteEditor* editor = RemoteEditor::Instance();

    // Without a link nothing is attempted at all.
    SubmitPage({{"override camera", "1"}});
    EXPECT_TRUE(editor->UpdateCamera(&camera));
    EXPECT_FALSE(Ps2Server::Instance()->SendObject(&camera));
    EXPECT_FALSE(Ps2Server::Instance()->Send("MSG x"));

    FakeKit kit;
    ASSERT_TRUE(Ps2Server::Instance()->Connect(kit.Address().c_str()));
    SubmitPage({{"override camera", "0"}});
    EXPECT_FALSE(editor->IsCameraOverridden());
    EXPECT_TRUE(editor->UpdateCamera(&camera));
    EXPECT_TRUE(kit.Texts().empty());

    SubmitPage({{"override camera", "1"}});
    EXPECT_TRUE(editor->UpdateCamera(&camera));
    const std::vector<std::string> texts = kit.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "OBJECT");
    EXPECT_EQ(texts[1], "Game Camera");
    EXPECT_EQ(texts.back(), "OBJECT END");
}

// The upload passes through the file where the objects browser keeps its
// copied settings for a paste: a copy made before the upload is still there
// after it, byte for byte, while the kit gets the uploaded object.
TEST_F(RemoteEditorLinkTest, UploadLeavesCopiedSettingsInPlace)
{
    const std::string copy = "class Tuner\r\n[Tuner] \"Copied\"\n{\n\tfloat gain = 0.5\n}\n";
    {
        std::ofstream out(Ps2Server::kScratchFile, std::ios::binary);
        out << copy;
    }
    FakeKit kit;
    ASSERT_TRUE(Ps2Server::Instance()->Connect(kit.Address().c_str()));
    Tuner camera;
    camera.SetName("Game Camera");
    camera.steps = 41;
    EXPECT_TRUE(Ps2Server::Instance()->SendObject(&camera));

    std::ifstream in(Ps2Server::kScratchFile, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(Ps2Server::kScratchFile);
    EXPECT_EQ(kept, copy);
    const std::vector<std::string> texts = kit.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1], "Game Camera");
    const bool uploaded = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("\"steps\" 41\n") != std::string::npos;
    });
    EXPECT_TRUE(uploaded) << testing::PrintToString(texts);
}

// A full disk: the kit is sent no part of the object as if it were the
// whole, the upload says it failed, and the copy kept for a paste survives.
TEST_F(RemoteEditorLinkTest, UploadTheDiskCannotTakeSendsNothingAndKeepsTheCopy)
{
    const std::string copy = "class Tuner\n[Tuner] \"Copied\"\n{\n\tfloat gain = 0.5\n}\n";
    {
        std::ofstream out(Ps2Server::kScratchFile, std::ios::binary);
        out << copy;
    }
    const bool full = PointAtFullDevice(std::filesystem::absolute(Ps2Server::kUploadFile));
    FakeKit kit;
    ASSERT_TRUE(Ps2Server::Instance()->Connect(kit.Address().c_str()));
    Tuner camera;
    camera.SetName("Game Camera");
    const bool sent = full && Ps2Server::Instance()->SendObject(&camera);

    std::ifstream in(Ps2Server::kScratchFile, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(Ps2Server::kScratchFile);
    std::filesystem::remove(Ps2Server::kUploadFile);
    if (!full)
        GTEST_SKIP() << "no full device on this machine";

    EXPECT_FALSE(sent);
    EXPECT_EQ(kept, copy);
    EXPECT_TRUE(kit.Texts().empty()) << testing::PrintToString(kit.Texts());
    EXPECT_TRUE(log.Contains(std::string("***ERROR: Ps2Server::SendObject: could not write ") + Ps2Server::kUploadFile));
    EXPECT_TRUE(Ps2Server::Instance()->IsConnected());
}

TEST_F(RemoteEditorLinkTest, PageConnectsSendsAndDisconnects)
{
    const std::vector<std::string> fresh = BuildPage();
    const std::vector<std::string> expected = {
        "begin RemoteEditor Remote Editor",
        "begin PS2 ",
        std::string("string PS2 ip=") + RemoteEditor::kDefaultAddress,
        "bool PS2 connect=0",
        "end",
        "begin General ",
        "string message=",
        "bool override camera=0",
        "end",
        "end",
    };
    EXPECT_EQ(fresh, expected);

    FakeKit kit;
    const std::vector<std::string> connected = SubmitPage({{"PS2 ip", kit.Address()}, {"PS2 connect", "1"}});
    EXPECT_TRUE(Has(connected, "hint changed"));
    EXPECT_TRUE(Ps2Server::Instance()->IsConnected());
    EXPECT_EQ(RemoteEditor::Instance()->GetAddress(), kit.Address());

    const std::vector<std::string> rebuilt = BuildPage();
    EXPECT_TRUE(Has(rebuilt, "bool PS2 disconnect=0"));
    EXPECT_FALSE(Has(rebuilt, "bool PS2 connect=0"));

    const std::vector<std::string> typed = SubmitPage({{"message", "ready"}});
    EXPECT_TRUE(Has(typed, "hint changed"));
    EXPECT_TRUE(Has(BuildPage(), "string message="));

    // Reading back with nothing ticked or typed changes nothing.
    EXPECT_FALSE(Has(SubmitPage({}), "hint changed"));
    EXPECT_TRUE(Ps2Server::Instance()->IsConnected());

    const std::vector<std::string> disconnected = SubmitPage({{"PS2 disconnect", "1"}});
    EXPECT_TRUE(Has(disconnected, "hint changed"));
    EXPECT_FALSE(Ps2Server::Instance()->IsConnected());
    EXPECT_TRUE(Has(BuildPage(), "bool PS2 connect=0"));

    EXPECT_TRUE(kit.WaitForEnd());
    const std::vector<std::string> expectedTexts = {"MSG ready", "KILL"};
    EXPECT_EQ(kit.Texts(), expectedTexts);
    // A second disconnect has nothing to say.
    EXPECT_TRUE(Ps2Server::Instance()->Disconnect());
    EXPECT_EQ(kit.Texts().size(), 2u);
}

TEST_F(RemoteEditorLinkTest, UnreachableKitLogsAndShowsTheConnectPageAgain)
{
    const std::vector<std::string> submitted =
        SubmitPage({{"PS2 ip", RefusingAddress()}, {"PS2 connect", "1"}});
    EXPECT_TRUE(Has(submitted, "hint changed"));
    EXPECT_FALSE(Ps2Server::Instance()->IsConnected());
    EXPECT_TRUE(log.Contains("Error connecting to the PS2\n"));
    EXPECT_TRUE(log.Contains("  connected: 0\n"));

    const std::vector<std::string> page = BuildPage();
    EXPECT_TRUE(Has(page, "string PS2 ip=" + RemoteEditor::Instance()->GetAddress()));
    EXPECT_TRUE(Has(page, "bool PS2 connect=0"));

    // With no link, a typed message and an upload go nowhere and block nothing.
    Tuner tuner;
    EXPECT_TRUE(RemoteEditor::Instance()->SendMessageText("lost"));
    EXPECT_TRUE(RemoteEditor::Instance()->OnObjectUpdated(&tuner));
}

TEST_F(RemoteEditorLinkTest, BadAddressesAreRefusedWithALoggedReason)
{
    const char* const addresses[] = {"kit", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:9x", ""};
    for (const char* address : addresses)
    {
        SCOPED_TRACE(address);
        EXPECT_FALSE(Ps2Server::Instance()->Connect(address));
        EXPECT_FALSE(Ps2Server::Instance()->IsConnected());
    }
    EXPECT_GE(log.Errors(), 4);
    // Each is a failed attempt, logged as one.
    const std::string text = log.Text();
    for (const char* line : {"Ps2Server::Connect ", "Error connecting to the PS2\n", "  connected: 0\n"})
    {
        SCOPED_TRACE(line);
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, std::size(addresses));
    }
}

// The kit misbehaves; the link must end cleanly (or carry on) with a logged
// reason, never hang or crash.
TEST_F(RemoteEditorLinkTest, MisbehavingKitEndsTheLinkWithALoggedError)
{
    struct Case
    {
        const char* name;
        FakeKit::Reply reply;
        int closeAfter;
    };
    const Case cases[] = {
        {"closes before the first answer", FakeKit::Reply::Acknowledge, 1},
        {"closes in the middle of an upload", FakeKit::Reply::Acknowledge, 4},
        {"never answers", FakeKit::Reply::Silent, -1},
        {"never reads", FakeKit::Reply::Deaf, -1},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const int errorsBefore = log.Errors();
        FakeKit kit(entry.reply, entry.closeAfter);
        Ps2Server* server = Ps2Server::Instance();
        ASSERT_TRUE(server->Connect(kit.Address().c_str()));

        Tuner tuner;
        tuner.SetName("Tuner");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(server->SendObject(&tuner));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(server->IsConnected());
        EXPECT_EQ(log.Errors(), errorsBefore + 1);
        EXPECT_TRUE(log.Contains("the link to the PS2 is closed"));
        if (entry.closeAfter > 0)
        {
            EXPECT_EQ(static_cast<int>(kit.Texts().size()), entry.closeAfter);
        }

        // Later traffic is refused at once instead of writing into the void.
        EXPECT_FALSE(server->Send("MSG after"));
        EXPECT_TRUE(server->Disconnect());
    }
}

// A kit that sends without pause must not hold the frame for as long as it
// keeps sending: the link drops what is bounded and then gives up.
TEST_F(RemoteEditorLinkTest, KitThatNeverStopsSendingEndsTheLinkAtOnce)
{
    FakeKit kit(FakeKit::Reply::Flood);
    Ps2Server* server = Ps2Server::Instance();
    ASSERT_TRUE(server->Connect(kit.Address().c_str()));
    ASSERT_TRUE(server->Send("MSG one"));
    ASSERT_TRUE(kit.WaitForFullLink());

    const int errorsBefore = log.Errors();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(server->Send("MSG two"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(server->IsConnected());
    EXPECT_EQ(log.Errors(), errorsBefore + 1);
    EXPECT_TRUE(log.Contains("the link to the PS2 is closed"));
}

TEST_F(RemoteEditorLinkTest, GarbageAnswersDoNotDesynchroniseTheLink)
{
    FakeKit kit(FakeKit::Reply::Garbage);
    Ps2Server* server = Ps2Server::Instance();
    ASSERT_TRUE(server->Connect(kit.Address().c_str()));
    for (const char* text : {"MSG one", "MSG two", "MSG three"})
        EXPECT_TRUE(server->Send(text));
    EXPECT_TRUE(server->IsConnected());
    const std::vector<std::string> expected = {"MSG one", "MSG two", "MSG three"};
    EXPECT_EQ(kit.Texts(), expected);
    EXPECT_GE(log.Warnings(), 1);
    EXPECT_EQ(log.Errors(), 0);
}
}

#include "core/SettingsManager.h"

namespace
{
TEST_F(RemoteEditorLinkTest, KitAddressComesFromTheConfiguration)
{
    TempFolder folder;
    folder.Write("config.txt", "remoteEditorAddress 10.1.2.3\n");
    SettingsManager::DestroyInstance();
    ASSERT_TRUE(SettingsManager::Instance()->LoadSettings(folder.Engine("config.txt").c_str()));
    RemoteEditor::DestroyInstance();
    EXPECT_EQ(RemoteEditor::Instance()->GetAddress(), "10.1.2.3");
    SettingsManager::DestroyInstance();
}
}
