#pragma once

#include "core/FileSystem.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/Font.h"
#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

// A strip image drawn by hand: glyphs are filled rectangles of alpha, so the
// cells the scanner must find are known exactly.
class Strip
{
public:
    Strip(int width, int height) : m_image(RwImageCreate(width, height, 32)) { RwImageAllocatePixels(m_image); }
    ~Strip() { RwImageDestroy(m_image); }
    Strip(const Strip&) = delete;
    Strip& operator=(const Strip&) = delete;

    // Inks the rectangle white with the alpha.
    Strip& Ink(int x, int y, int width, int height, RwUInt8 alpha = 255)
    {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
            {
                RwUInt8* pixel = m_image->cpPixels + row * m_image->stride + column * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = alpha;
            }
        return *this;
    }

    // Inks one glyph a width, left to right from x 0, rows y to y + height,
    // with a gap of three empty columns after each.
    Strip& InkGlyphs(std::initializer_list<int> widths, int y, int height)
    {
        int x = 0;
        for (int width : widths)
        {
            Ink(x, y, width, height);
            x += width + 3;
        }
        return *this;
    }

    const RwImage& Image() const { return *m_image; }
    // path: on disk; its folders are made.
    bool Save(const std::string& path) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return ImageWriteTGAWithAlpha(m_image, path.c_str()) != nullptr;
    }

private:
    RwImage* m_image;
};

// The kit reads files through the engine's file system, reads TGA images,
// and a fresh dictionary is current; the log is captured.
class FontFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::DestroyInstance();
        RwInstallFileSystem();
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        m_dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_dictionary);
    }
    void TearDown() override
    {
        RwTexDictionarySetCurrent(nullptr);
        if (m_dictionary != nullptr)
            RwTexDictionaryDestroy(m_dictionary);
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwUninstallFileSystem();
        FileSystem::DestroyInstance();
    }

    std::string Engine(const std::string& relative) const { return m_folder.Engine(relative); }

    LogCapture m_log;
    TempFolder m_folder;
    RwTexDictionary* m_dictionary = nullptr;
};

// FontFixture drawing through the recording backend, so a test reads back
// the quads that text became.
class FontDrawFixture : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        auto backend = std::make_unique<RwRecordingBackend>();
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
    }
    void TearDown() override
    {
        RwSetBackend(nullptr);
        FontFixture::TearDown();
    }

    RwRecordingBackend* m_backend = nullptr;
};

// A font whose every glyph is an inked block glyphWidth wide and 8 rows tall
// under one empty row, so each cell is glyphWidth x 9; spacingX comes from
// its information text. Built from files in the folder, as the game builds
// its fonts.
inline bool MakeBlockFont(Font& font, const TempFolder& folder, const std::string& name, const std::string& charset,
                          int glyphWidth, float spacingX)
{
    const int count = static_cast<int>(DecodeFontText(charset).size());
    Strip strip(count * (glyphWidth + 3) + 1, 10);
    for (int i = 0; i < count; ++i)
        strip.Ink(i * (glyphWidth + 3), 1, glyphWidth, 8);
    if (!strip.Save(folder.Disk(name + "/Textures/" + name + ".tga")))
        return false;
    folder.Write(name + "/" + name + ".txt", "spacingX " + std::to_string(spacingX) + "\n");
    return font.Create(folder.Engine(name + "/Textures/" + name + ".tga").c_str(), charset.c_str());
}
