/*
 * Feeds each input as markup through one shared text display that outlives the run. Start-up
 * writes two small font strips to a scratch folder, builds the fonts from them and registers both.
 * Each input is then measured, turned into quads and printed, and must leave no style open.
 */
#include "graphics/Font.h"
#include "graphics/ImageTGA.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwTexture.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <chrono>
#include <string>
#include <vector>

// Lays out, measures and draws arbitrary markup (through the kit's null
// backend) with two small fonts, one of them registered as "japan".
namespace
{
// Draws one opaque block per charset character, width pixels wide in rows 1 to 6, with three clear
// columns after it. For two characters of width 6 the pitch is 9 and the strip is 19 pixels wide.
Font* MakeFont(const std::filesystem::path& folder, const char* name, const char* charset, int width)
{
    const int count = static_cast<int>(DecodeFontText(charset).size());
    RwImage* strip = RwImageCreate(count * (width + 3) + 1, 8, 32);
    RwImageAllocatePixels(strip);
    for (int i = 0; i < count; ++i)
        for (int y = 1; y < 7; ++y)
            for (int x = 0; x < width; ++x)
                strip->cpPixels[y * strip->stride + (i * (width + 3) + x) * 4 + 3] = 255;
    const std::string path = (folder / (std::string(name) + ".tga")).string();
    ImageWriteTGAWithAlpha(strip, path.c_str());
    RwImageDestroy(strip);
    auto* font = new Font();
    font->Create(path.c_str(), charset);
    return font;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-fuzz-markup-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    TextDisplay* text = TextDisplay::Instance();
    text->AddFont("default", MakeFont(folder, "plain", StandardFontCharset, 4));
    text->AddFont("japan", MakeFont(folder, "japan", "&x3042;&x3044;", 6));
    std::filesystem::remove_all(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminator, so the copy supplies one; a zero byte inside it ends the text
    // early.
    const std::string markup(reinterpret_cast<const char*>(data), size);
    TextDisplay* text = TextDisplay::Instance();
    text->Init();
    text->SetViewport(Rect(0, 0, 120, 80));
    Rect box;
    text->MeasureText(box, markup.c_str());
    std::vector<TextQuadSet> quads;
    text->PrintToQuads(quads, markup.c_str(), 1.0f, 2.0f);
    // Even sizes print batched and odd ones directly, so the input length picks the path.
    text->SetBatchMode(size % 2 == 0);
    text->PrintAt(markup.c_str(), 3.0f, 4.0f);
    text->SetBatchMode(false);
    // Any style still on the stack after printing counts as a crash.
    if (text->GetStyleDepth() != 0)
        __builtin_trap();
    return 0;
}
