#include "devtools/Ps2Server.h"
#include "devtools/RemoteEditor.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "tests/core/FullDevice.h"
#include "tests/core/LogCapture.h"
#include "tests/core/OpenFiles.h"
#include "tests/platform/net/FakeKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
    // A kit that answers with its one byte leaves nothing to drop or warn of.
    EXPECT_EQ(log.Warnings(), 0);
}

TEST_F(RemoteEditorLinkTest, LongMessagesCarryTheirWholeLengthInTheHeader)
{
    struct Case
    {
        size_t length;
        unsigned char header[8];
    };
    // 300 = 0x12C and 70000 = 0x11170, lowest byte first.
    const Case cases[] = {
        {300, {0x2C, 0x01, 0, 0, 11, 0, 0, 0}},
        {70000, {0x70, 0x11, 0x01, 0, 11, 0, 0, 0}},
    };
    FakeKit kit;
    Ps2Server* server = Ps2Server::Instance();
    ASSERT_TRUE(server->Connect(kit.Address().c_str()));
    for (const Case& c : cases)
        EXPECT_TRUE(server->Send("MSG " + std::string(c.length - 4, 'x'))) << c.length;

    const std::vector<FakeKit::Message> messages = kit.Messages();
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].length);
        EXPECT_EQ(std::memcmp(messages[i].header, cases[i].header, sizeof(cases[i].header)), 0);
        EXPECT_EQ(messages[i].text.size(), cases[i].length);
    }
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

    // An upload leaves no file open behind it: the camera goes up every
    // frame, and each upload would hold one more.
    const long openAfterFirst = OpenFileCount();
    EXPECT_TRUE(RemoteEditor::Instance()->OnObjectUpdated(&tuner));
    EXPECT_EQ(OpenFileCount(), openAfterFirst);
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
    // Nothing to upload, even with a link: nothing goes up.
    EXPECT_FALSE(Ps2Server::Instance()->SendObject(nullptr));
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

// The upload file cannot be written: the kit is sent no part of the object
// as if it were the whole, the upload says it failed with a logged reason,
// the copy kept for a paste survives and no upload is left behind.
TEST_F(RemoteEditorLinkTest, UploadTheDiskCannotTakeSendsNothingAndKeepsTheCopy)
{
    const std::filesystem::path upload = std::filesystem::absolute(Ps2Server::kUploadFile);
    struct Case
    {
        const char* name;
        std::function<bool()> block;
        const char* error;
    };
    const Case cases[] = {
        {"a folder stands in its place", [&] { return std::filesystem::create_directory(upload); }, "cannot write"},
        // Last: a machine without a full device skips it.
        {"the disk is full", [&] { return PointAtFullDevice(upload); }, "could not write"},
    };
    const std::string copy = "class Tuner\n[Tuner] \"Copied\"\n{\n\tfloat gain = 0.5\n}\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(Ps2Server::kScratchFile, std::ios::binary);
            out << copy;
        }
        const bool blocked = c.block();
        FakeKit kit;
        ASSERT_TRUE(Ps2Server::Instance()->Connect(kit.Address().c_str()));
        Tuner camera;
        camera.SetName("Game Camera");
        const bool sent = blocked && Ps2Server::Instance()->SendObject(&camera);
        // The full device stands behind a link: the link itself must go.
        const bool uploadLeft = std::filesystem::is_symlink(std::filesystem::symlink_status(upload));

        std::ifstream in(Ps2Server::kScratchFile, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::filesystem::remove(Ps2Server::kScratchFile);
        std::filesystem::remove(upload);
        if (!blocked)
            GTEST_SKIP() << "could not block the upload file here: " << c.name;

        EXPECT_FALSE(sent);
        EXPECT_EQ(kept, copy);
        EXPECT_TRUE(kit.Texts().empty()) << testing::PrintToString(kit.Texts());
        EXPECT_TRUE(log.Contains(std::string("***ERROR: Ps2Server::SendObject: ") + c.error + " " +
                                 Ps2Server::kUploadFile));
        EXPECT_FALSE(uploadLeft);
        EXPECT_TRUE(Ps2Server::Instance()->IsConnected());
        Ps2Server::Instance()->Disconnect();
    }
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
    struct Case
    {
        const char* address;
        bool badPort;
    };
    const Case cases[] = {{"kit", false},          {"127.0.0.1:", true},      {"127.0.0.1:0", true},
                          {"127.0.0.1:65536", true}, {"127.0.0.1:70000", true}, {"127.0.0.1:9x", true},
                          {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(Ps2Server::Instance()->Connect(c.address));
        EXPECT_FALSE(Ps2Server::Instance()->IsConnected());
        EXPECT_EQ(log.Contains(std::string("bad port in \"") + c.address + "\""), c.badPort);
    }
    const size_t attempts = std::size(cases);
    // Each is a failed attempt, logged as one.
    const std::string text = log.Text();
    for (const char* line : {"Ps2Server::Connect ", "Error connecting to the PS2\n", "  connected: 0\n"})
    {
        SCOPED_TRACE(line);
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, attempts);
    }

    // The last port there is is a port like any other: tried, not refused.
    Ps2Server::Instance()->Connect("127.0.0.1:65535");
    EXPECT_FALSE(log.Contains("bad port in \"127.0.0.1:65535\""));
    Ps2Server::Instance()->Disconnect();
}

// One message the kit fails: the send says so, the link ends with the reason
// logged once, and the kit is let go rather than left holding a dead link.
TEST_F(RemoteEditorLinkTest, AFailedExchangeIsReportedAndClosesTheLink)
{
    struct Case
    {
        const char* name;
        FakeKit::Reply reply;
        int closeAfter;
        size_t length;  // of the message that fails
        const char* reason;
        bool kitSeesTheEnd;
    };
    const Case cases[] = {
        {"hangs up after an answer", FakeKit::Reply::AcknowledgeThenHangUp, 1, 9, "the kit closed the link", true},
        {"never answers", FakeKit::Reply::Silent, -1, 9, "no acknowledgement", true},
        // More than every buffer on the way can hold.
        {"never reads a long message", FakeKit::Reply::Deaf, -1, 16u << 20, "sending failed", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeKit kit(c.reply, c.closeAfter);
        Ps2Server* server = Ps2Server::Instance();
        ASSERT_TRUE(server->Connect(kit.Address().c_str()));
        if (c.closeAfter > 0)
        {
            ASSERT_TRUE(server->Send("MSG first"));
            ASSERT_TRUE(kit.WaitForEnd());
        }

        const int errorsBefore = log.Errors();
        EXPECT_FALSE(server->Send("MSG " + std::string(c.length - 4, 'x')));
        EXPECT_FALSE(server->IsConnected());
        EXPECT_EQ(log.Errors(), errorsBefore + 1);
        EXPECT_TRUE(log.Contains(std::string("Ps2Server: ") + c.reason + ": ")) << log.Text();
        if (c.kitSeesTheEnd)
        {
            EXPECT_TRUE(kit.WaitForEnd());
        }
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
    // The socket is closed, so the kit stops at once, well before the end
    // of its three seconds of sending.
    EXPECT_TRUE(kit.WaitForEnd());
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
