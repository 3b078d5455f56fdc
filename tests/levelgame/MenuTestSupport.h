#pragma once

#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuCommand.h"
#include "levelgame/menu/MenuItem.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Stands in for a screen's owner: remembers every command it is sent and
// answers each name from a table (0 for the names it does not list).
class CommandRecorder : public MessageListener
{
public:
    struct Sent
    {
        std::string name;
        std::string argument;
        MenuItem* item = nullptr;
    };

    void* HandleMessage(int messageId, void* data) override
    {
        std::string name;
        MessageServer::Instance()->GetMessageName(messageId, &name);
        const auto* command = static_cast<const MenuCommand*>(data);
        sent.push_back({name, command != nullptr ? command->argument : "", command != nullptr ? command->item : nullptr});
        const auto answer = answers.find(name);
        return MenuCommandAnswer(answer != answers.end() ? answer->second : 0);
    }

    // "name" or "name argument" of each command, in order.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> lines;
        for (const Sent& command : sent)
            lines.push_back(command.argument.empty() ? command.name : command.name + " " + command.argument);
        return lines;
    }

    std::vector<Sent> sent;
    std::map<std::string, int> answers;
};

// A screen that remembers the feedback cues it was asked to play.
class CueMenu : public Menu
{
public:
    void Feedback(const char* cue) override { cues.emplace_back(cue); }
    std::vector<std::string> cues;
};

// An item kind for screen tests, tag "Probe": its bounds are its "x" and
// "y", it is selectable when "selectable" is "yes", and it keeps the names
// of the messages it receives (with the character of a "key press").
class MenuProbe : public MenuItem
{
public:
    void* HandleMessage(int messageId, void* data) override
    {
        std::string name;
        MessageServer::Instance()->GetMessageName(messageId, &name);
        // "key press" carries the typed character.
        if (name == "key press" && data != nullptr)
            name += std::string(" ") + *static_cast<const char*>(data);
        received.push_back(name);
        return nullptr;
    }
    void Update(float seconds) override
    {
        MenuItem::Update(seconds);
        UpdateFade(seconds);
    }
    void Create(XmlNode* element) override
    {
        ReadCommonAttributes(element);
        m_bounds.x = std::stof(element->GetAttribute("x", "0"));
        m_bounds.y = std::stof(element->GetAttribute("y", "0"));
        m_selectable = element->GetAttribute("selectable") == "yes";
    }
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_selectable && m_enabled; }

    std::vector<std::string> received;

private:
    Rect m_bounds;
    bool m_selectable = false;
};

// The fixture screens of tests/levelgame/fixtures as the common data folder
// "<CP>", a fresh message server and a captured log.
class MenuFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        MessageServer::DestroyInstance();
        MessageServer::Instance()->Create();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<CP>", FixtureFolder());
    }
    void TearDown() override
    {
        FileSystem::DestroyInstance();
        MessageServer::Instance()->Destroy();
        MessageServer::DestroyInstance();
    }

    static std::string FixtureFolder()
    {
        std::string folder = std::string(PW_TEST_SOURCE_DIR) + "/fixtures";
        for (char& c : folder)
        {
            if (c == '/')
                c = '\\';
        }
        return folder;
    }

    // A screen built from a fixture file as an owner builds it, with the
    // recorder as its listener; the transition is left to the test.
    std::unique_ptr<CueMenu> LoadScreen(const char* name)
    {
        auto menu = std::make_unique<CueMenu>();
        menu->SetListener(&m_recorder);
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.Open((std::string(Menu::kScreenFolder) + name + ".xml").c_str());
        EXPECT_NE(root, nullptr) << name;
        if (root != nullptr)
            menu->Load(root.release(), true, false);
        return menu;
    }

    // The same from text.
    std::unique_ptr<CueMenu> LoadText(const std::string& xml)
    {
        auto menu = std::make_unique<CueMenu>();
        menu->SetListener(&m_recorder);
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        EXPECT_NE(root, nullptr) << xml;
        if (root != nullptr)
            menu->Load(root.release(), true, false);
        return menu;
    }

    static MenuProbe* Probe(const Menu& menu, const char* name)
    {
        return dynamic_cast<MenuProbe*>(menu.GetItem(name, 0));
    }

    static int MessageId(const char* name) { return MessageServer::Instance()->GetMessageId(name); }

    LogCapture m_log;
    CommandRecorder m_recorder;
};
