// Draws the game's pictures from a table: flat colours, outlines and labels
// set in one of the generated font strips, at the sizes and frame layouts the
// screens cut them into.
//
//   pw_picturegen <table> <font strip.tga> <game data folder> [stamp]
//
// Each table line (blank lines and lines starting with "#" are skipped):
//
//   path | WxH | frame WxH | RRGGBB | labels | style
//
// path: relative to the game data folder, "\" or "/" separated; frames lie
// row by row from the top left corner; labels are separated by ";". A line
// right after another of the same path may give its size as "WxH@X,Y": it
// draws that part of the picture (pictures that several parts cut up).
// Styles:
//   picture  one label in the middle, an outline round the whole picture
//   buttons  a row of frames per label: column 0 up, 1 pressed, 2 disabled
//   frames   every frame its own label, in reading order
//   gauge    frames in pairs, a label per pair: the empty bar, the full bar
//   outline  a transparent picture with a frame line and its label
//   clear    a transparent picture with nothing drawn, for parts on the
//            lines after it (a ring in one corner of a larger picture)
//   blob     a soft ellipse of the colour on transparency, solid in the
//            middle and fading out to its rim (a shadow)
//   cursor   arrows, pointing up and left, per frame: plain, pressed, busy
//   icon     a small tile with its label on the mask colour (pure green)
//   mark     a corner badge on the mask colour, drawn over other icons
// Labels repeat from the first when there are fewer than rows or frames.
// Pictures with transparency (outline, clear, blob, cursor) are written with
// alpha. A path
// ending in ".bmp" is written as a 24-bit bitmap, without alpha.

#include "graphics/Font.h"
#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Colour
{
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

enum class Style
{
    Picture,
    Buttons,
    Frames,
    Gauge,
    Outline,
    Clear,
    Blob,
    Cursor,
    Icon,
    Mark,
};

struct PictureSpec
{
    std::string path;
    int width = 0;
    int height = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int x = 0; // the part's place, for a line that draws a part
    int y = 0;
    bool part = false;
    Colour colour;
    std::vector<std::string> labels;
    Style style = Style::Picture;
    int line = 0;
};

constexpr int kOutline = 3;
// The colour that icon lists take as transparent.
constexpr Colour kMaskGreen{0, 255, 0, 255};
constexpr int kMaxSide = 4096;

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(Trim(part));
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

bool ParseSize(const std::string& text, int& width, int& height)
{
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0 && width <= kMaxSide &&
           height <= kMaxSide;
}

bool ParseStyle(const std::string& text, Style& style)
{
    const std::pair<const char*, Style> styles[] = {{"picture", Style::Picture}, {"buttons", Style::Buttons},
                                                    {"frames", Style::Frames},   {"gauge", Style::Gauge},
                                                    {"outline", Style::Outline}, {"clear", Style::Clear},
                                                    {"blob", Style::Blob},       {"cursor", Style::Cursor},
                                                    {"icon", Style::Icon},       {"mark", Style::Mark}};
    for (const auto& [name, value] : styles)
        if (text == name)
        {
            style = value;
            return true;
        }
    return false;
}

bool ParseLine(const std::string& line, int number, PictureSpec& spec)
{
    const std::vector<std::string> fields = Split(line, '|');
    unsigned rgb = 0;
    std::string size = fields.size() == 6 ? fields[1] : std::string();
    const size_t at = size.find('@');
    if (at != std::string::npos)
    {
        spec.part = std::sscanf(size.c_str() + at + 1, "%d,%d", &spec.x, &spec.y) == 2 && spec.x >= 0 && spec.y >= 0;
        size.resize(at);
    }
    if (fields.size() != 6 || fields[0].empty() || (at != std::string::npos && !spec.part) ||
        !ParseSize(size, spec.width, spec.height) ||
        !ParseSize(fields[2], spec.frameWidth, spec.frameHeight) || fields[3].size() != 6 ||
        fields[3].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        std::sscanf(fields[3].c_str(), "%x", &rgb) != 1 || !ParseStyle(fields[5], spec.style) ||
        spec.frameWidth > spec.width || spec.frameHeight > spec.height)
    {
        std::fprintf(stderr, "pw_picturegen: line %d is not \"path | WxH | WxH | RRGGBB | labels | style\"\n", number);
        return false;
    }
    spec.path = fields[0];
    std::replace(spec.path.begin(), spec.path.end(), '\\', '/');
    spec.colour = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                   static_cast<int>(rgb & 0xFF), 255};
    spec.labels = Split(fields[4], ';');
    spec.line = number;
    return true;
}

// The glyph cells of a font strip, found the way the engine finds them.
class StripFont
{
public:
    bool Load(const char* path)
    {
        m_strip = ImageReadTGA(path);
        if (m_strip == nullptr)
            return false;
        Font font;
        if (!font.ScanGlyphs(*m_strip))
            return false;
        const std::vector<int> codes = DecodeFontText(StandardFontCharset);
        const std::vector<FontGlyph>& glyphs = font.GetGlyphs();
        for (size_t i = 0; i < glyphs.size() && i < codes.size(); ++i)
        {
            // The strip repeats one letter; the first cell serves it.
            if (std::none_of(m_cells.begin(), m_cells.end(), [&](const Cell& c) { return c.code == codes[i]; }))
                m_cells.push_back({codes[i], glyphs[i]});
            m_height = std::max(m_height, static_cast<int>(glyphs[i].rect.height));
        }
        return !m_cells.empty();
    }
    ~StripFont()
    {
        if (m_strip != nullptr)
            RwImageDestroy(m_strip);
    }

    int Height() const { return m_height; }
    int SpaceWidth() const { return std::max(2, m_height / 3); }
    const FontGlyph* Find(int code) const
    {
        for (const Cell& cell : m_cells)
            if (cell.code == code)
                return &cell.glyph;
        return nullptr;
    }
    int Width(const std::string& text) const
    {
        int width = 0;
        for (unsigned char c : text)
        {
            const FontGlyph* glyph = Find(c);
            width += glyph != nullptr ? static_cast<int>(glyph->rect.width) + 1 : SpaceWidth();
        }
        return width;
    }
    // Coverage 0..255 of the strip's pixel.
    int Alpha(int x, int y) const { return m_strip->cpPixels[y * m_strip->stride + x * 4 + 3]; }

private:
    struct Cell
    {
        int code;
        FontGlyph glyph;
    };
    RwImage* m_strip = nullptr;
    std::vector<Cell> m_cells;
    int m_height = 0;
};

class Canvas
{
public:
    Canvas(int width, int height) : m_image(RwImageCreate(width, height, 32)) { RwImageAllocatePixels(m_image); }
    ~Canvas() { RwImageDestroy(m_image); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    RwImage* Image() const { return m_image; }

    void Blend(int x, int y, Colour c, int coverage)
    {
        if (x < 0 || y < 0 || x >= m_image->width || y >= m_image->height || coverage <= 0)
            return;
        RwUInt8* p = m_image->cpPixels + y * m_image->stride + x * 4;
        const int a = c.a * coverage / 255;
        p[0] = static_cast<RwUInt8>((c.r * a + p[0] * (255 - a)) / 255);
        p[1] = static_cast<RwUInt8>((c.g * a + p[1] * (255 - a)) / 255);
        p[2] = static_cast<RwUInt8>((c.b * a + p[2] * (255 - a)) / 255);
        p[3] = static_cast<RwUInt8>(std::max<int>(p[3], a));
    }
    void Fill(int x, int y, int w, int h, Colour c)
    {
        for (int row = std::max(0, y); row < std::min(m_image->height, y + h); ++row)
            for (int column = std::max(0, x); column < std::min(m_image->width, x + w); ++column)
            {
                RwUInt8* p = m_image->cpPixels + row * m_image->stride + column * 4;
                p[0] = static_cast<RwUInt8>(c.r);
                p[1] = static_cast<RwUInt8>(c.g);
                p[2] = static_cast<RwUInt8>(c.b);
                p[3] = static_cast<RwUInt8>(c.a);
            }
    }
    // The ellipse inscribed in the box, its colour kept whole and its alpha
    // full out to half the radius, then falling to nothing at the rim.
    void Blob(int x, int y, int w, int h, Colour c)
    {
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
            {
                const float dx = (column + 0.5f - w * 0.5f) / (w * 0.5f);
                const float dy = (row + 0.5f - h * 0.5f) / (h * 0.5f);
                const float distance = std::sqrt(dx * dx + dy * dy);
                const float coverage = std::clamp(2.0f * (1.0f - distance), 0.0f, 1.0f);
                Colour pixel = c;
                pixel.a = static_cast<int>(c.a * coverage + 0.5f);
                Fill(x + column, y + row, 1, 1, pixel);
            }
    }
    void Frame(int x, int y, int w, int h, int thickness, Colour c)
    {
        Fill(x, y, w, thickness, c);
        Fill(x, y + h - thickness, w, thickness, c);
        Fill(x, y, thickness, h, c);
        Fill(x + w - thickness, y, thickness, h, c);
    }
    // The text centred in the box, scaled to fit and at most maxScale.
    void Text(const StripFont& font, const std::string& text, int x, int y, int w, int h, Colour c)
    {
        const int textWidth = font.Width(text);
        if (text.empty() || textWidth <= 0 || font.Height() <= 0)
            return;
        const float maxScale = std::max(1.0f, h / (3.0f * font.Height()));
        const float scale = std::min({maxScale, 0.85f * w / textWidth, 0.8f * h / font.Height()});
        if (scale <= 0.0f)
            return;
        const int drawnWidth = static_cast<int>(textWidth * scale);
        const int drawnHeight = static_cast<int>(font.Height() * scale);
        float penX = static_cast<float>(x + (w - drawnWidth) / 2);
        const int top = y + (h - drawnHeight) / 2;
        for (unsigned char code : text)
        {
            const FontGlyph* glyph = font.Find(code);
            if (glyph == nullptr)
            {
                penX += font.SpaceWidth() * scale;
                continue;
            }
            const int gw = static_cast<int>(glyph->rect.width * scale);
            const int gh = static_cast<int>(glyph->rect.height * scale);
            for (int dy = 0; dy < gh; ++dy)
                for (int dx = 0; dx < gw; ++dx)
                {
                    const int sx = static_cast<int>(glyph->rect.x) + static_cast<int>(dx / scale);
                    const int sy = static_cast<int>(glyph->rect.y) + static_cast<int>(dy / scale);
                    Blend(static_cast<int>(penX) + dx, top + dy, c, font.Alpha(sx, sy));
                }
            penX += (glyph->rect.width + 1) * scale;
        }
    }

private:
    RwImage* m_image;
};

Colour Shade(Colour c, int percent)
{
    return {std::clamp(c.r * percent / 100, 0, 255), std::clamp(c.g * percent / 100, 0, 255),
            std::clamp(c.b * percent / 100, 0, 255), c.a};
}

Colour Grey(Colour c)
{
    const int grey = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
    const int soft = (grey + 160) / 2;
    return {soft, soft, soft, c.a};
}

// Readable text over the colour: black on light colours, white on dark ones.
Colour TextOn(Colour c)
{
    const int luminance = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
    return luminance > 140 ? Colour{20, 20, 20, 255} : Colour{255, 255, 255, 255};
}

const std::string& LabelFor(const std::vector<std::string>& labels, size_t index)
{
    static const std::string none;
    return labels.empty() ? none : labels[index % labels.size()];
}

void DrawCursor(Canvas& canvas, int x, int y, int size, int variant)
{
    const Colour fill = variant == 2 ? Colour{250, 200, 40, 255} : Colour{255, 255, 255, 255};
    const Colour edge = variant == 1 ? Colour{200, 30, 30, 255} : Colour{0, 0, 0, 255};
    // An arrow whose tip is the frame's top left corner (the sprite's anchor
    // sits a few pixels in): a triangle down and right, with a short tail.
    const int tip = 4;
    for (int row = 0; row < size - tip; ++row)
        for (int column = 0; column < size - tip; ++column)
        {
            const bool head = column <= row && row + column / 2 < size * 3 / 4;
            const bool tail = column >= row / 2 && column <= row / 2 + 4 && row >= size / 2 && row < size - tip &&
                              column > size / 5;
            if (!head && !tail)
                continue;
            const bool border = column == 0 || column == row || row + column / 2 >= size * 3 / 4 - 2 ||
                                (tail && !head && (column == row / 2 || column == row / 2 + 4 || row == size - tip - 1));
            canvas.Blend(x + tip + column, y + tip + row, border ? edge : fill, 255);
        }
}

bool Draw(const PictureSpec& spec, const StripFont& font, Canvas& canvas)
{
    const int ox = spec.x;
    const int oy = spec.y;
    const int columns = spec.width / spec.frameWidth;
    const int rows = spec.height / spec.frameHeight;
    const Colour base = spec.colour;
    const Colour edge = Shade(base, 55);
    switch (spec.style)
    {
    case Style::Picture:
        canvas.Fill(ox, oy, spec.width, spec.height, base);
        canvas.Frame(ox, oy, spec.width, spec.height, std::min(kOutline, spec.width / 4 + 1), edge);
        canvas.Text(font, LabelFor(spec.labels, 0), ox, oy, spec.width, spec.height, TextOn(base));
        return true;
    case Style::Outline:
        canvas.Frame(ox, oy, spec.width, spec.height, std::min(kOutline, spec.width / 4 + 1), base);
        canvas.Text(font, LabelFor(spec.labels, 0), ox, oy, spec.width, spec.height, base);
        return true;
    case Style::Clear:
        return true;
    case Style::Blob:
        canvas.Blob(ox, oy, spec.width, spec.height, base);
        return true;
    case Style::Icon:
    {
        // Hard edges only: a blended edge would leave near-green pixels that
        // the mask does not take out.
        const int inset = std::max(1, spec.width / 10);
        const int w = spec.width - 2 * inset;
        const int h = spec.height - 2 * inset;
        canvas.Fill(ox, oy, spec.width, spec.height, kMaskGreen);
        canvas.Fill(ox + inset, oy + inset, w, h, base);
        canvas.Frame(ox + inset, oy + inset, w, h, 1, edge);
        canvas.Text(font, LabelFor(spec.labels, 0), ox + inset + 1, oy + inset + 1, w - 2, h - 2, TextOn(base));
        return true;
    }
    case Style::Mark:
    {
        const int side = std::max(3, std::min(spec.width, spec.height) * 2 / 5);
        canvas.Fill(ox, oy, spec.width, spec.height, kMaskGreen);
        canvas.Fill(ox, oy + spec.height - side, side, side, base);
        canvas.Frame(ox, oy + spec.height - side, side, side, 1, Colour{0, 0, 0, 255});
        return true;
    }
    case Style::Buttons:
    case Style::Frames:
    case Style::Gauge:
    case Style::Cursor:
        break;
    }
    if (spec.style != Style::Cursor)
        canvas.Fill(ox, oy, spec.width, spec.height, Shade(base, 40));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int x = ox + column * spec.frameWidth;
            const int y = oy + row * spec.frameHeight;
            const int w = spec.frameWidth;
            const int h = spec.frameHeight;
            const int thickness = std::min(kOutline, std::min(w, h) / 8 + 1);
            if (spec.style == Style::Cursor)
            {
                DrawCursor(canvas, x, y, std::min(w, h), column + row * columns);
                continue;
            }
            Colour face = base;
            std::string label;
            if (spec.style == Style::Buttons)
            {
                face = column == 1 ? Shade(base, 70) : column == 2 ? Grey(base) : column >= 3 ? Shade(base, 125) : base;
                label = LabelFor(spec.labels, static_cast<size_t>(row));
            }
            else if (spec.style == Style::Frames)
            {
                face = Shade(base, 100 - 6 * ((row * columns + column) % 4));
                label = LabelFor(spec.labels, static_cast<size_t>(row * columns + column));
            }
            else
            {
                const int frame = row * columns + column;
                face = frame % 2 == 0 ? Shade(base, 35) : base;
                label = frame % 2 == 0 ? std::string() : LabelFor(spec.labels, static_cast<size_t>(frame / 2));
            }
            canvas.Fill(x, y, w, h, face);
            canvas.Frame(x, y, w, h, thickness, column == 1 && spec.style == Style::Buttons ? Shade(base, 30) : edge);
            canvas.Text(font, label, x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness, TextOn(face));
        }
    return true;
}

bool IsBitmapPath(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bmp";
}

bool HasAlpha(Style style)
{
    return style == Style::Outline || style == Style::Clear || style == Style::Blob || style == Style::Cursor;
}

// Every line of the table, checked whole before anything is drawn: each bad
// line is reported and then nothing is written.
bool ReadTable(const char* path, std::vector<PictureSpec>& specs)
{
    std::ifstream table(path);
    if (!table)
    {
        std::fprintf(stderr, "pw_picturegen: cannot read %s\n", path);
        return false;
    }
    bool ok = true;
    size_t picture = 0; // index of the last whole picture + 1; 0 before any
    std::string line;
    int number = 0;
    while (std::getline(table, line))
    {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        PictureSpec spec;
        if (!ParseLine(line, number, spec))
        {
            ok = false;
            continue;
        }
        const PictureSpec* whole = picture > 0 ? &specs[picture - 1] : nullptr;
        if (spec.part && (whole == nullptr || spec.path != whole->path || spec.x + spec.width > whole->width ||
                          spec.y + spec.height > whole->height))
        {
            std::fprintf(stderr, "pw_picturegen: line %d draws a part outside the picture above it\n", number);
            ok = false;
            continue;
        }
        specs.push_back(spec);
        if (!spec.part)
            picture = specs.size();
    }
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::fprintf(stderr, "usage: pw_picturegen <table> <font strip.tga> <game data folder> [stamp]\n");
        return 2;
    }
    std::vector<PictureSpec> specs;
    if (!ReadTable(argv[1], specs))
        return 1;
    StripFont font;
    if (!font.Load(argv[2]))
    {
        std::fprintf(stderr, "pw_picturegen: %s is not a font strip\n", argv[2]);
        return 1;
    }
    const std::filesystem::path root = argv[3];
    std::unique_ptr<Canvas> canvas;
    const PictureSpec* current = nullptr;
    int written = 0;
    auto flush = [&]() {
        if (canvas == nullptr)
            return true;
        const std::filesystem::path out = root / current->path;
        std::error_code error;
        std::filesystem::create_directories(out.parent_path(), error);
        const bool ok = IsBitmapPath(current->path) ? RwImageWriteBMP(canvas->Image(), out.string().c_str()) != nullptr
                        : HasAlpha(current->style)
                            ? ImageWriteTGAWithAlpha(canvas->Image(), out.string().c_str()) != nullptr
                            : ImageWriteTGA(canvas->Image(), out.string().c_str()) != nullptr;
        canvas.reset();
        if (!ok)
            std::fprintf(stderr, "pw_picturegen: cannot write %s\n", out.string().c_str());
        written += ok ? 1 : 0;
        return ok;
    };
    for (const PictureSpec& spec : specs)
    {
        if (!spec.part)
        {
            if (!flush())
                return 1;
            current = &spec;
            canvas = std::make_unique<Canvas>(spec.width, spec.height);
        }
        Draw(spec, font, *canvas);
    }
    if (!flush())
        return 1;
    if (argc == 5)
        std::ofstream(argv[4]) << written << " pictures\n";
    return 0;
}
