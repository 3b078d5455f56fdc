/*
 * Brings up the global services that menu drawing relies on and takes them down again. A derived
 * fixture calls StartDrawing from its SetUp and StopDrawing from its TearDown. The singletons are
 * destroyed before they are set up here and again at the end, so a test neither inherits state
 * from an earlier one nor leaves its own behind. What refers to another object is released before
 * that object.
 */
#pragma once

#include "MenuGlSuite.h"
#include "MenuTestSupport.h"

#include "core/TimeInfo.h"
#include "graphics/Camera.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Font.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/TempFolder.h"
#include "tests/graphics/FontTestUtil.h"

#include <initializer_list>
#include <memory>

// Menus drawn off screen: the services the items draw through (messages,
// the file system, TGA pictures, a texture dictionary), a font of solid
// blocks (5 wide, 8 high under an empty row) under the given names, the
// clock at the given time and a target camera of the given size.
class MenuDrawSuite : public MenuGlSuite
{
protected:
    void StartDrawing(int width, int height, const char* fontFile, const char* glyphs,
                      std::initializer_list<const char*> fontNames, float time)
    {
        MessageServer::DestroyInstance();
        MessageServer::Instance()->Create();
        FileSystem::DestroyInstance();
        RwInstallFileSystem();
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        m_dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_dictionary);
        m_font = std::make_unique<Font>();
        // A failed assertion returns from this helper only, so the caller has to check
        // HasFatalFailure() before it goes on.
        ASSERT_TRUE(MakeBlockFont(*m_font, m_folder, fontFile, glyphs, 5, 1.0f));
        TextDisplay::DestroyInstance();
        // Every name gets the same raw pointer; m_font stays the owner.
        for (const char* name : fontNames)
            TextDisplay::Instance()->AddFont(name, m_font.get());
        TextDisplay::Instance()->Init();
        TimeInfo::DestroyInstance();
        TimeInfo::Instance()->SetTotalTime(time);
        DebugDisplay::DestroyInstance();
        ASSERT_TRUE(m_target.Create(width, height, true, false, 0, 0));
        RwGraphics::Instance()->SetCamera(&m_target, false);
    }

    void StopDrawing()
    {
        // The camera is detached first, so the graphics object isn't left pointing at a destroyed
        // target.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_target.Destroy();
        DebugDisplay::DestroyInstance();
        TimeInfo::DestroyInstance();
        TextDisplay::DestroyInstance();
        // Only after the text display is gone, since that was given raw pointers to this font.
        m_font.reset();
        RwTexDictionarySetCurrent(nullptr);
        // Still null when SetUp failed before StartDrawing ran, because the test framework calls
        // TearDown even then.
        if (m_dictionary != nullptr)
            RwTexDictionaryDestroy(m_dictionary);
        m_dictionary = nullptr;
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwUninstallFileSystem();
        FileSystem::DestroyInstance();
        MessageServer::Instance()->Destroy();
        MessageServer::DestroyInstance();
    }

    LogCapture m_log;
    TempFolder m_folder;
    RwTexDictionary* m_dictionary = nullptr;
    std::unique_ptr<Font> m_font;
    Camera m_target;
    CommandRecorder m_recorder;
};
