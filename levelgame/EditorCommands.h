#pragma once

#include "core/MemTrack.h"
#include "core/Object.h"
#include "devtools/ObjectSettingsDialog.h"
#include "devtools/RemoteEditor.h"
#include "graphics/TextManager.h"

#include <string>

// The developer commands that the level state and the menu front end answer
// alike; each state answers its own others. State gives RenameObject,
// PasteSettings, CopySettings, CreateGameElement and kScratchFile. True when
// the text is one of these commands; result is then the command's answer.
template <class State>
bool RunSharedEditorCommand(State& state, CObjectSettingsDialog* browser, const std::string& text, void* data,
                            void* extra, int& result)
{
    result = 0;
    Object* object = static_cast<Object*>(data);
    if (text == "show objectsettings")
    {
        if (browser != nullptr)
            browser->Show();
    }
    else if (text == "reload text")
    {
        TextManager::Instance()->Clear();
        TextManager::Instance()->LoadLanguage();
    }
    else if (text == "rename object")
        result = state.RenameObject(object, static_cast<const char*>(extra)) ? 1 : 0;
    else if (text == "paste settings")
        state.PasteSettings(State::kScratchFile, object);
    else if (text == "copy settings")
        state.CopySettings(State::kScratchFile, object, static_cast<const char*>(extra));
    else if (text == "select gameelement")
    {
        if (browser != nullptr)
            browser->SelectObject(object);
    }
    else if (text == "object updated")
        RemoteEditor::Instance()->OnObjectUpdated(object);
    else if (text == "create game element")
        state.CreateGameElement(static_cast<const char*>(data), nullptr, false);
    else if (text == "Print Current Usage")
        MemTrack::Instance()->WriteCsv(-1);
    else
        return false;
    return true;
}
