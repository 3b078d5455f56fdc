#pragma once

#include "core/Color.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "framework/GameLoop.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/Camera.h"
#include "graphics/ImageTGA.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "graphics/TextureManager.h"
#include "platform/os/Window.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The handheld layer as the program runs it, headless: an offscreen window of
// 256 x 192 pixels (the virtual screen at a quarter each way), the renderer
// not yet started (the first state's Init starts it), a temporary project
// folder as "<PP>" holding the font strip and the cursor picture, and the
// program object running states frame by frame on a fixed clock.
class HandheldLoopFixture : public testing::Test
{
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    void SetUp() override
    {
        ResetSingletons();
        FileSystem::Instance()->AddShortcut("<PP>", m_project.Engine("project"));
        CopyFontStrip();
        std::filesystem::create_directories(m_project.Disk("project/HUD"));
        std::filesystem::copy_file(std::string(PW_TEST_SOURCE_DIR) + "/fixtures/HUD/MessageBox.xml",
                                   m_project.Disk("project/HUD/MessageBox.xml"));
        WriteImage("project/HUD/generic_cursors.tga", 96, 32, [](int x, int) {
            return RwRGBA{255, static_cast<RwUInt8>(x < 32 ? 255 : 0), 0, 255};
        });

        platform::WindowDesc desc;
        desc.title = "HandheldLoopTest";
        desc.width = kWidth;
        desc.height = kHeight;
        m_window = platform::Window::Create(desc);
        ASSERT_NE(m_window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->screenWidth = kWidth;
        graphics->screenHeight = kHeight;
        graphics->SetWindow(m_window.get(), -1);
    }

    void TearDown() override
    {
        MainProgram::Instance()->Exit();
        RwGraphics::Instance()->Exit();
        ResetSingletons();
        m_window.reset();
    }

    static void ResetSingletons()
    {
        MainProgram::DestroyInstance();
        GameLoop::DestroyInstance();
        GraphicsManager::DestroyInstance();
        TextDisplay::DestroyInstance();
        TextureManager::DestroyInstance();
        RwGraphics::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Copies the strip the font generator drew at build time.
    void CopyFontStrip()
    {
        const std::string strip = std::string(PW_BINARY_ROOT) + "/fixtures/fonts/Fonts/Textures/sans.tga";
        std::filesystem::create_directories(m_project.Disk("project/Fonts/Textures"));
        std::filesystem::copy_file(strip, m_project.Disk("project/Fonts/Textures/normalPW.tga"));
    }

    // A 32-bit TGA file under the temporary folder, colour(x, y) per pixel.
    void WriteImage(const std::string& relative, int width, int height,
                    const std::function<RwRGBA(int, int)>& colour) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_project.Disk(relative)).parent_path());
        RwImage* image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const RwRGBA c = colour(x, y);
                RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
                p[3] = c.alpha;
            }
        }
        EXPECT_NE(ImageWriteTGAWithAlpha(image, m_project.Disk(relative).c_str()), nullptr) << relative;
        RwImageDestroy(image);
    }

    // Starts the program's first state by its registry name.
    void Start(const char* state)
    {
        MainProgram::Instance()->SetProject(state);
        MainProgram::Instance()->Update(0.0f);
    }

    // One program frame: the update, then the render.
    void Frame(float seconds)
    {
        MainProgram::Instance()->Update(seconds);
        MainProgram::Instance()->Render();
    }

    // The pixel under a virtual-screen point of the window camera's last picture.
    RwRGBA Pixel(int virtualX, int virtualY) const
    {
        PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera();
        if (camera == nullptr)
            return RwRGBA{};
        RwRaster* raster = camera->GetFrameRaster();
        const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        if (pixels == nullptr)
            return RwRGBA{};
        const int x = virtualX * kWidth / GraphicsManager::kScreenWidth;
        const int y = virtualY * kHeight / GraphicsManager::kScreenHeight;
        const int format = RwRasterGetFormat(raster);
        const RwRGBA pixel = RwRasterDecodePixel(
            format, pixels + y * RwRasterGetStride(raster) + x * RwRasterFormatBytesPerPixel(format));
        RwRasterUnlock(raster);
        return pixel;
    }

    static testing::AssertionResult Near(const RwRGBA& got, int r, int g, int b, int tolerance = 4)
    {
        if (std::abs(got.red - r) <= tolerance && std::abs(got.green - g) <= tolerance &&
            std::abs(got.blue - b) <= tolerance)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", "
                                           << int(got.blue) << "), expected (" << r << ", " << g << ", " << b << ")";
    }

    LogCapture m_log;
    TempFolder m_project;
    std::unique_ptr<platform::Window> m_window;
};
