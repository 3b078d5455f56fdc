#pragma once

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"
#include "pet/AnimationManager.h"
#include "pet/Config.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A game root in a temporary folder made the working folder, with "<PP>" at
// "data\pc\" and the log in "log.txt"; the pet singletons start fresh.
class PetDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAll();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_root.Path());
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str()));
        FileSystem::Instance()->AddShortcut("<PP>", "data\\pc\\");
        GameData::SetHooks(GameData::Hooks{});
    }

    void TearDown() override
    {
        DestroyAll();
        GameData::SetHooks(GameData::Hooks{});
        std::filesystem::current_path(m_previousFolder);
    }

    static void DestroyAll()
    {
        Pet::DestroyInstance();
        AnimationManager::DestroyInstance();
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        Config::DestroyInstance();
        NDSSoundEngine::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Writes a file under the "<PP>" folder ("shared/items.xml").
    void WriteData(const std::string& relative, const std::string& content) const
    {
        m_root.Write("data/pc/" + relative, content);
    }

    std::string Log() const { return m_root.Read("log.txt"); }
    int Errors() const { return Debug::Instance()->GetErrorCount(); }

    TempFolder m_root;
    std::filesystem::path m_previousFolder;
};

// The pet and career singletons at hand, for the rules that move the pet.
class PetRulesTest : public PetDataTest
{
protected:
    void SetUp() override
    {
        PetDataTest::SetUp();
        pet = PetBehaviour::Instance();
        data = GameData::Instance();
    }

    // Every property and ability at one value.
    void SetAll(int value)
    {
        for (int type = 0; type < kPropertyAbility; ++type)
            pet->GetProperty(type)->SetValue(value);
        for (PetProperty& ability : pet->abilities)
            ability.SetValue(value);
    }

    bool Logged(const char* text) const { return Log().find(text) != std::string::npos; }

    PetBehaviour* pet = nullptr;
    GameData* data = nullptr;
};
