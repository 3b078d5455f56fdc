#pragma once

#include "core/Color.h"
#include "core/Rect.h"
#include "core/Singleton.h"
#include "platform/rw/RwBackend.h"

#include <map>
#include <string>
#include <vector>

class Font;
struct RwRaster;

// How drawn text looks; the current style, the style stack and every run of
// a print hold a copy.
struct TextStyle
{
    Color topColour{1.0f, 1.0f, 1.0f, 1.0f};
    Color bottomColour{1.0f, 1.0f, 1.0f, 1.0f};
    // Set by the gradient tag, cleared by the colour tag; drawing always
    // shades from the top to the bottom colour.
    bool gradient = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool italic = false;
    Font* font = nullptr; // not owned
};

enum class TextRunKind
{
    Text = 0,   // a word or one "&x" escape
    Space = 1,
    Tag = 2,
    Hidden = 3, // a consumed style tag, or a space dropped at a line break
};

// One token of a string being printed.
struct TextRun
{
    std::string text;
    TextRunKind kind = TextRunKind::Text;
    Rect rect; // x, y from layout; width, height from measuring
    TextStyle style;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int line = 0; // -1 for a space dropped at a line break
};

// Alignment codes: horizontal left, right, centre; vertical centre, top,
// bottom (centre is shared).
enum TextAlign : int
{
    kTextAlignLeft = 0,
    kTextAlignRight = 1,
    kTextAlignCentre = 2,
    kTextAlignTop = 3,
    kTextAlignBottom = 4,
};

// The quads of one text run, for callers that place text themselves.
struct TextQuadSet
{
    Font* font = nullptr;
    std::vector<RwIm2DVertex> vertices;
    std::vector<RwImVertexIndex> indices;
};

// The one service that draws text. A string carries inline markup: tags
// between "<" and ">" (scale, rscale, color, gradient, i, offset, font and
// their closing forms; br, center, halign, valign for layout), "&lt;" and
// "&gt;" for the brackets, and "&x" + four hex digits + ";" for a character
// of code 256 or more, drawn with the font named "japan". Lines break
// greedily inside the text box; each character is a textured quad from its
// font's atlas, and quads that share an atlas can be batched into one draw.
class TextDisplay : public Singleton<TextDisplay>
{
public:
    // A word, tag or escape is cut into pieces of at most this many bytes.
    static constexpr size_t kMaxTokenLength = 4095;
    // The largest box LayoutInScreen lays out in: the engine's virtual screen.
    static constexpr float kScreenWidth = 800.0f;
    static constexpr float kScreenHeight = 600.0f;

    TextDisplay();
    ~TextDisplay() override;

    bool Init();
    // Font "default", white, no gradient, scale 1, left and top alignment,
    // display scale 1, no styles stacked, no batch raster. Italic stays.
    void Reset();
    // Forgets the fonts and styles and releases the buffers.
    void Exit();

    // The display does not own the font. The first font becomes current.
    void AddFont(const char* name, Font* font);
    // An unknown name is logged and the font stays.
    void SetFont(const char* name);
    Font* FindFont(const char* name) const;

    const TextStyle& GetStyle() const { return m_style; }
    void SetStyle(const TextStyle& style) { m_style = style; }
    void PushStyle();
    // The stack top becomes the current style; an empty stack is logged and
    // changes nothing.
    void PopStyle();
    int GetStyleDepth() const { return static_cast<int>(m_styleStack.size()); }
    // The current style's scale.
    void SetTextScale(float x, float y);

    void SetViewport(const Rect& viewport) { m_viewport = viewport; }
    void SetViewport(float x, float y, float width, float height) { m_viewport = Rect(x, y, width, height); }
    const Rect& GetViewport() const { return m_viewport; }
    void SetDefaultHAlign(TextAlign align) { m_defaultHAlign = align; }
    TextAlign GetDefaultHAlign() const { return m_defaultHAlign; }
    void SetDefaultVAlign(TextAlign align) { m_defaultVAlign = align; }
    TextAlign GetDefaultVAlign() const { return m_defaultVAlign; }
    // Multiplies every style scale: callers that map a virtual screen onto
    // the window set it.
    void SetDisplayScale(float x, float y);
    float GetDisplayScaleX() const { return m_displayScaleX; }
    float GetDisplayScaleY() const { return m_displayScaleY; }

    // While on, quads of consecutive strings that share an atlas collect and
    // are drawn together; switching it off draws them.
    void SetBatchMode(bool on);
    bool GetBatchMode() const { return m_batchMode; }
    void Flush();

    // Lays the markup out in the text box and draws it.
    void Print(const char* markup);
    // The same in the text box moved by (dx, dy).
    void PrintAt(const char* markup, float dx, float dy);
    void PrintInRect(const char* markup, const Rect& box);
    // The bounding box of the words as laid out in the text box (spaces,
    // tags and tag offsets not counted); zero when there is no word.
    void MeasureText(Rect& out, const char* markup);
    Rect MeasureText(const char* markup);
    // Plain text (no markup) in the current style.
    float GetTextWidth(const char* text) const;
    float GetLineHeight() const;
    // Lays out like PrintAt and fills one quad set per word instead of
    // drawing (no tag offsets, no switch to the "japan" font).
    void PrintToQuads(std::vector<TextQuadSet>& quads, const char* markup, float dx, float dy);
    // Tokenises and lays out in the 800 x 600 screen without drawing.
    void LayoutInScreen(std::vector<TextRun>& runs, const char* markup);
    // Tokenises, applies the styles, measures, breaks lines and places the
    // runs in the box.
    void Layout(std::vector<TextRun>& runs, const char* markup, const Rect& box);

    static std::vector<TextRun> Tokenize(const char* markup);

    size_t GetBufferedVertexCount() const { return m_vertices.size(); }
    RwRaster* GetBatchRaster() const { return m_batchRaster; }

private:
    void PrepareFontStyles(std::vector<TextRun>& runs);
    void MeasureRuns(std::vector<TextRun>& runs);
    void BreakLines(std::vector<TextRun>& runs, float boxWidth) const;
    void AlignVertically(std::vector<TextRun>& runs, const Rect& box) const;
    void AlignHorizontally(std::vector<TextRun>& runs, const Rect& box) const;
    void DrawRuns(const std::vector<TextRun>& runs);
    void DrawText(float x, float y, const std::string& text);
    // Appends the quads of text at (x, y) in the current style; returns where
    // the pen stops.
    float BuildQuads(float x, float y, const std::vector<int>& codes, std::vector<RwIm2DVertex>& vertices,
                    std::vector<RwImVertexIndex>& indices) const;
    void ReleaseBuffers();

    TextStyle m_style;
    std::vector<TextStyle> m_styleStack;
    TextAlign m_defaultHAlign = kTextAlignLeft;
    TextAlign m_defaultVAlign = kTextAlignTop;
    Rect m_viewport;
    float m_displayScaleX = 1.0f;
    float m_displayScaleY = 1.0f;
    std::map<std::string, Font*> m_fonts;
    std::vector<RwIm2DVertex> m_vertices;
    std::vector<RwImVertexIndex> m_indices;
    bool m_batchMode = false;
    RwRaster* m_batchRaster = nullptr;
};
