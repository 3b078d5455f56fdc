#pragma once

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "scene/GameElement.h"

#include <cstring>
#include <vector>

// A current game state that answers "find game element" from its own list,
// as the level does.
class SceneTestLevel : public GameState
{
public:
    bool Init() override { return true; }
    bool Exit() override { return true; }
    bool Update(float /*seconds*/) override { return true; }
    bool Render() override { return true; }
    void* HandleMessage(int messageId, void* parameter) override
    {
        if (messageId != MessageServer::Instance()->GetMessageId(GameElement::kFindMessageName))
            return nullptr;
        GameElement* found = nullptr;
        for (GameElement* element : elements)
            if (element->GetName() != nullptr && std::strcmp(element->GetName(), static_cast<const char*>(parameter)) == 0)
                found = element;
        return found;
    }

    static inline std::vector<GameElement*> elements;
};

// Makes the test level the program's current state for the life of the
// object.
class CurrentSceneLevel
{
public:
    CurrentSceneLevel()
    {
        MessageServer::Instance()->Create();
        MainProgram::Instance()->SetProject("SceneTestLevel");
        MainProgram::Instance()->Update(0.0f);
    }
    ~CurrentSceneLevel()
    {
        MainProgram::DestroyInstance();
        MessageServer::Instance()->Destroy();
        SceneTestLevel::elements.clear();
    }
    CurrentSceneLevel(const CurrentSceneLevel&) = delete;
    CurrentSceneLevel& operator=(const CurrentSceneLevel&) = delete;
};
