/*
 * Turns a marked-up string into positioned, textured quads and sends them to RenderWare's 2D
 * immediate mode. Layout runs the string through a fixed chain: Tokenize cuts it into runs,
 * PrepareFontStyles gives each run its style, MeasureRuns sizes words and spaces, BreakLines
 * numbers the lines, and the two align passes fill in positions. Printing, measuring and quad
 * export start from that result. The measuring and drawing helpers read the current style, so a
 * pass that needs a run's own style installs it and puts the caller's back afterwards. Drawn quads
 * collect in buffers tied to one atlas at a time.
 */
#include "graphics/TextDisplay.h"

#include "core/Debug.h"
#include "core/Tokenizer.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImmediate.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kCodeDegree = 176;
constexpr int kTextCodeSpace = 32;
constexpr float kDigitCentring = 0.33333334f;
constexpr float kItalicSlant = 0.15f;
constexpr float kChannelBytes = 255.0f;
constexpr size_t kVerticesPerQuad = 4;
constexpr size_t kIndicesPerQuad = 6;
// 16-bit indices reach this many vertices.
constexpr size_t kMaxBatchVertices = size_t{std::numeric_limits<RwImVertexIndex>::max()} + 1;
constexpr size_t kEscapeLength = 7; // "&x" + four hex digits + ";"
const char* const kTagDelimiters = " \t";
const char* const kJapanFont = "japan";

// Splits on spaces and tabs; several in a row count as one separator, so there are no empty
// tokens. "color 255 0 0" gives four tokens and a blank tag gives none, which is why callers check
// before taking the first.
std::vector<std::string> SplitTag(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(kTagDelimiters);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(kTagDelimiters, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(kTagDelimiters, end);
    }
    return tokens;
}

// The numbers after the tag name; a token that is no number reads 0.
std::vector<float> TagNumbers(const std::vector<std::string>& tokens)
{
    std::vector<float> numbers;
    for (size_t i = 1; i < tokens.size(); ++i)
        numbers.push_back(std::strtof(tokens[i].c_str(), nullptr));
    return numbers;
}

// Tags give channels as 0 to 255 while Color takes fractions, so 255 becomes 1.0 and 51 becomes
// 0.2. Nothing is clamped here.
Color ColourFromBytes(float r, float g, float b, float a)
{
    return Color(r / kChannelBytes, g / kChannelBytes, b / kChannelBytes, a / kChannelBytes);
}

std::string FirstToken(const TextRun& run)
{
    const std::vector<std::string> tokens = SplitTag(run.text);
    return tokens.empty() ? std::string() : tokens.front();
}

std::string SecondToken(const TextRun& run)
{
    const std::vector<std::string> tokens = SplitTag(run.text);
    return tokens.size() < 2 ? std::string() : tokens[1];
}

RwUInt32 PackTextColour(const Color& colour)
{
    const ColorBytes bytes = colour.ToRwRGBA();
    return RwIm2DPackColor(bytes.red, bytes.green, bytes.blue, bytes.alpha);
}

// The runs of one line: from its first run that is not hidden, those on it.
std::vector<size_t> LineRuns(const std::vector<TextRun>& runs, int line)
{
    std::vector<size_t> members;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // A hidden style tag after the first kept run stays in the list; it is never measured, so
        // it adds no width or height. Dropped spaces carry line -1 and match no line, which keeps
        // their measured width out of the sums.
        if (runs[i].line != line || (members.empty() && runs[i].kind == TextRunKind::Hidden))
            continue;
        members.push_back(i);
    }
    return members;
}

// Calls visit with the runs of every line that holds any, in line order; a
// line number without runs takes no room.
template <typename Visit>
void ForEachLine(const std::vector<TextRun>& runs, Visit visit)
{
    int highest = -1;
    for (const TextRun& run : runs)
        highest = std::max(highest, run.line);
    for (int line = 0; line <= highest; ++line)
    {
        const std::vector<size_t> members = LineRuns(runs, line);
        if (!members.empty())
            visit(members);
    }
}

// The degree sign is drawn as a blank advance (measuring keeps its glyph).
std::vector<int> DrawnCodes(const std::string& text)
{
    std::vector<int> codes = DecodeFontText(text);
    for (int& code : codes)
    {
        if (code == kCodeDegree)
            code = kTextCodeSpace;
    }
    return codes;
}

// A mode stack of one layout pass: its first mode (the default) stays.
void PopMode(std::vector<TextAlign>& modes)
{
    // A stray closing tag must not empty the stack, since the align passes call back() on it
    // without a check.
    if (modes.size() > 1)
        modes.pop_back();
}
}

// No font is registered yet, so the SetFont call inside Reset only logs, and the current font
// stays null until AddFont supplies one.
TextDisplay::TextDisplay()
{
    Reset();
}

TextDisplay::~TextDisplay() = default;

bool TextDisplay::Init()
{
    Reset();
    return true;
}

void TextDisplay::Reset()
{
    SetFont("default");
    m_style.topColour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_style.bottomColour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_style.gradient = false;
    m_style.scaleX = 1.0f;
    m_style.scaleY = 1.0f;
    m_defaultHAlign = kTextAlignLeft;
    m_defaultVAlign = kTextAlignTop;
    m_displayScaleX = 1.0f;
    m_displayScaleY = 1.0f;
    m_styleStack.clear();
    m_batchRaster = nullptr;
}

void TextDisplay::Exit()
{
    m_fonts.clear();
    // AddFont makes a font current only while this is null, so clearing it lets the first font
    // added after Exit take over.
    m_style.font = nullptr;
    m_styleStack.clear();
    ReleaseBuffers();
    m_batchRaster = nullptr;
}

void TextDisplay::AddFont(const char* name, Font* font)
{
    m_fonts[name != nullptr ? name : ""] = font;
    if (m_style.font == nullptr)
        m_style.font = font;
}

Font* TextDisplay::FindFont(const char* name) const
{
    const auto found = m_fonts.find(name != nullptr ? name : "");
    return found != m_fonts.end() ? found->second : nullptr;
}

void TextDisplay::SetFont(const char* name)
{
    const auto found = m_fonts.find(name != nullptr ? name : "");
    if (found == m_fonts.end())
    {
        DebugPrintf("TextDisplay::SetFont Illegal font name (%s)\n", name != nullptr ? name : "");
        return;
    }
    m_style.font = found->second;
}

void TextDisplay::PushStyle()
{
    m_styleStack.push_back(m_style);
}

void TextDisplay::PopStyle()
{
    if (m_styleStack.empty())
    {
        DebugError("TextDisplay::PopStyle: no style to pop\n");
        return;
    }
    m_style = m_styleStack.back();
    m_styleStack.pop_back();
}

void TextDisplay::SetTextScale(float x, float y)
{
    m_style.scaleX = x;
    m_style.scaleY = y;
}

void TextDisplay::SetDisplayScale(float x, float y)
{
    m_displayScaleX = x;
    m_displayScaleY = y;
}

void TextDisplay::SetBatchMode(bool on)
{
    if (m_batchMode && !on)
    {
        // The waiting quads still need m_batchRaster as their texture, so they are drawn before it
        // is forgotten.
        Flush();
        m_batchRaster = nullptr;
    }
    m_batchMode = on;
}

void TextDisplay::ReleaseBuffers()
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<RwIm2DVertex>().swap(m_vertices);
    std::vector<RwImVertexIndex>().swap(m_indices);
}

// Draws the queued quads with m_batchRaster as the texture, so callers must flush before they
// point it at another atlas. Depth test and depth write are both off: text covers what was drawn
// before it and leaves no depth behind. With nothing queued the states are set but no draw call is
// made.
void TextDisplay::Flush()
{
    RenderStateStack states;
    states.Set(rwRENDERSTATETEXTUREFILTER, uintptr_t{rwFILTERLINEAR});
    states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEGOURAUD});
    states.Set(rwRENDERSTATETEXTURERASTER, static_cast<void*>(m_batchRaster));
    states.Set(rwRENDERSTATESRCBLEND, uintptr_t{rwBLENDSRCALPHA});
    states.Set(rwRENDERSTATEDESTBLEND, uintptr_t{rwBLENDINVSRCALPHA});
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATETEXTUREADDRESS, uintptr_t{rwTEXTUREADDRESSCLAMP});
    states.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
    if (!m_vertices.empty() && !m_indices.empty())
    {
        RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, m_vertices.data(), static_cast<RwInt32>(m_vertices.size()),
                                     m_indices.data(), static_cast<RwInt32>(m_indices.size()));
        ReleaseBuffers();
    }
}

// A scanner with two states: inside a tag, characters collect until ">"; outside, a word collects
// until a space, a "<" or an escape ends it. "<i>Hi you" becomes Tag "i", Text "Hi", Space, Text
// "you". Null markup gives no runs, and "<>" adds none.
std::vector<TextRun> TextDisplay::Tokenize(const char* markup)
{
    std::vector<TextRun> runs;
    if (markup == nullptr)
        return runs;
    const std::string_view text(markup);
    std::string buffer;
    bool inTag = false;
    const auto add = [&runs](TextRunKind kind, std::string content) {
        TextRun run;
        run.text = std::move(content);
        run.kind = kind;
        runs.push_back(std::move(run));
    };
    const auto flushText = [&] {
        if (!buffer.empty())
            add(TextRunKind::Text, std::move(buffer));
        // The buffer's content is unspecified after the move; clearing makes it a known empty
        // string.
        buffer.clear();
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inTag)
        {
            if (c == '>')
            {
                if (!buffer.empty())
                    add(TextRunKind::Tag, std::move(buffer));
                buffer.clear();
                inTag = false;
            }
            else if (buffer.size() < kMaxTokenLength)
            {
                // Characters of a tag past the limit are dropped, not carried into a second run as
                // those of a word are.
                buffer.push_back(c);
            }
            continue;
        }
        if (c == '<')
        {
            flushText();
            inTag = true;
        }
        else if (c == ' ')
        {
            flushText();
            add(TextRunKind::Space, " ");
        }
        else if (text.substr(i, 4) == "&lt;" || text.substr(i, 4) == "&gt;")
        {
            buffer.push_back(text[i + 1] == 'l' ? '<' : '>');
            i += 3;
        }
        else if (text.substr(i, 2) == "&x")
        {
            // An escape becomes a run of its own, so DrawRuns can switch the font for that
            // character alone. A line may therefore break on either side of it.
            flushText();
            add(TextRunKind::Text, std::string(text.substr(i, kEscapeLength)));
            // With the escape at index 10, i becomes 16 and the loop moves on to 17. The min
            // covers an escape cut short by the end of the string.
            i += std::min(kEscapeLength, text.size() - i) - 1;
        }
        else
        {
            buffer.push_back(c);
        }
        // A word longer than a token holds goes on as the next word.
        if (buffer.size() >= kMaxTokenLength)
            flushText();
    }
    // An unterminated tag is drawn as the text it holds.
    flushText();
    return runs;
}

// Replays the style tags in order on the live style and stack, and stamps each run with the
// outcome. The caller's style is pushed first and popped last, so the style and the stack depth
// end as they began. Closing tags are not matched by name: each one undoes the latest push.
void TextDisplay::PrepareFontStyles(std::vector<TextRun>& runs)
{
    PushStyle();
    // Counts the copy just pushed, so close() never pops the caller's style and has an element to
    // read with back().
    const size_t startDepth = m_styleStack.size();
    // Closing tags with nothing of this pass left to close: they fall back to
    // the style the print began with rather than eating the caller's styles.
    int unmatchedCloses = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    const auto close = [&] {
        if (m_styleStack.size() > startDepth)
        {
            PopStyle();
        }
        else
        {
            m_style = m_styleStack.back();
            ++unmatchedCloses;
        }
    };

    for (TextRun& run : runs)
    {
        if (run.kind == TextRunKind::Tag)
        {
            const std::vector<std::string> tokens = SplitTag(run.text);
            const std::string name = tokens.empty() ? std::string() : tokens.front();
            const std::vector<float> n = TagNumbers(tokens);
            bool recognised = true;
            if (name == "scale")
            {
                // Opening tags push even when their numbers are missing, so that the closing tag
                // has something to pop.
                PushStyle();
                if (n.size() == 1)
                    SetTextScale(n[0], n[0]);
                else if (n.size() >= 2)
                    SetTextScale(n[0], n[1]);
            }
            else if (name == "rscale")
            {
                PushStyle();
                // Relative to the scale in force: "rscale 2" inside "scale 1.5" gives 3.
                if (n.size() == 1)
                    SetTextScale(m_style.scaleX * n[0], m_style.scaleY * n[0]);
                else if (n.size() >= 2)
                    SetTextScale(m_style.scaleX * n[0], m_style.scaleY * n[1]);
            }
            else if (name == "color")
            {
                PushStyle();
                if (n.size() >= 3)
                {
                    const Color colour = ColourFromBytes(n[0], n[1], n[2], n.size() >= 4 ? n[3] : kChannelBytes);
                    m_style.topColour = colour;
                    m_style.bottomColour = colour;
                    m_style.gradient = false;
                }
            }
            else if (name == "gradient")
            {
                PushStyle();
                if (n.size() >= 6)
                {
                    // Six numbers are two RGB triples, both with full alpha. With seven, the
                    // fourth is the top alpha and the second triple starts at index 4; with eight,
                    // the last is the bottom alpha.
                    size_t k = 3;
                    const float topAlpha = n.size() - 3 > 3 ? n[k++] : kChannelBytes;
                    const float r2 = n[k], g2 = n[k + 1], b2 = n[k + 2];
                    k += 3;
                    const float bottomAlpha = k < n.size() ? n[k] : kChannelBytes;
                    m_style.topColour = ColourFromBytes(n[0], n[1], n[2], topAlpha);
                    m_style.bottomColour = ColourFromBytes(r2, g2, b2, bottomAlpha);
                    m_style.gradient = true;
                }
            }
            else if (name == "i")
            {
                PushStyle();
                m_style.italic = true;
            }
            else if (name == "offset")
            {
                PushStyle();
                if (n.size() == 2)
                {
                    offsetX = n[0];
                    offsetY = n[1];
                }
            }
            else if (name == "font")
            {
                PushStyle();
                SetFont(tokens.size() >= 2 ? tokens[1].c_str() : "");
            }
            else if (name == "/scale" || name == "/rscale" || name == "/color" || name == "/gradient" || name == "/i" ||
                     name == "/font")
            {
                close();
            }
            else if (name == "/offset")
            {
                close();
                // Offsets are not part of the stacked style, so closing an inner offset gives
                // zero, not the outer tag's values.
                offsetX = 0.0f;
                offsetY = 0.0f;
            }
            else
            {
                recognised = false;
            }
            // Layout tags and unknown ones stay Tag, because BreakLines and the align passes look
            // for them by kind. Neither kind is drawn.
            if (recognised)
                run.kind = TextRunKind::Hidden;
        }
        run.style = m_style;
        run.offsetX = offsetX;
        run.offsetY = offsetY;
    }

    // Pushes still open minus closes that found nothing: one forgotten "/i" gives 1, one stray
    // "/i" gives -1.
    const int leftOver = static_cast<int>(m_styleStack.size() - startDepth) - unmatchedCloses;
    if (leftOver != 0)
        DebugPrintf("TextDisplay::PrepareFontStyles: Start/End tokens do not match up, %d items left on the stack!\n",
                    leftOver);
    // Drops what unclosed tags left on top, so that the pop below returns the caller's style and
    // not a tag's.
    m_styleStack.resize(startDepth);
    PopStyle();
}

void TextDisplay::MeasureRuns(std::vector<TextRun>& runs)
{
    // GetTextWidth and GetLineHeight work from m_style, so each run's style is put there in turn.
    // Tags are left unmeasured, so a line holding only tags takes no height.
    const TextStyle saved = m_style;
    for (TextRun& run : runs)
    {
        if (run.kind != TextRunKind::Text && run.kind != TextRunKind::Space)
            continue;
        m_style = run.style;
        run.rect.width = GetTextWidth(run.text.c_str());
        run.rect.height = GetLineHeight();
    }
    m_style = saved;
}

void TextDisplay::BreakLines(std::vector<TextRun>& runs, float boxWidth) const
{
    int line = 0;
    float lineWidth = 0.0f;
    for (TextRun& run : runs)
    {
        bool overflow = lineWidth + run.rect.width > boxWidth;
        bool newLine = false;
        if (run.kind == TextRunKind::Tag)
        {
            const std::string name = FirstToken(run);
            // A br starts a line in each case, a center only when the current line already has
            // some width.
            if (name == "br")
                overflow = true;
            else if (name == "center" && lineWidth != 0.0f)
                newLine = true;
        }
        bool placeAtOnce = false;
        if (newLine || overflow)
        {
            ++line;
            lineWidth = 0.0f;
        }
        else
        {
            placeAtOnce = lineWidth != 0.0f;
        }
        if (!placeAtOnce && run.kind == TextRunKind::Space)
        {
            // A space that would start a line takes none.
            run.kind = TextRunKind::Hidden;
            // If this space itself overflowed, as 10 after 95 does in a box of 100, the line
            // counter has already moved on and the next word opens the new line.
            run.line = -1;
            continue;
        }
        run.line = line;
        lineWidth += run.rect.width;
    }
}

void TextDisplay::AlignVertically(std::vector<TextRun>& runs, const Rect& box) const
{
    std::vector<TextAlign> modes{m_defaultVAlign};
    float lineTop = box.y;
    ForEachLine(runs, [&](const std::vector<size_t>& members) {
        float lineHeight = 0.0f;
        for (size_t i : members)
            lineHeight = std::max(lineHeight, runs[i].rect.height);
        float x = box.x;
        for (size_t i : members)
        {
            TextRun& run = runs[i];
            if (run.kind == TextRunKind::Tag)
            {
                const std::string name = FirstToken(run);
                if (name == "valign")
                {
                    const std::string mode = SecondToken(run);
                    // A mode other than top or bottom, or none at all, means centre.
                    modes.push_back(mode == "top" ? kTextAlignTop : mode == "bottom" ? kTextAlignBottom : kTextAlignCentre);
                }
                else if (name == "/valign")
                {
                    PopMode(modes);
                }
            }
            float shift = 0.0f;
            if (modes.back() == kTextAlignCentre)
                shift = (lineHeight - run.rect.height) * 0.5f;
            else if (modes.back() == kTextAlignBottom)
                shift = lineHeight - run.rect.height;
            run.rect.x = x;
            run.rect.y = lineTop + shift;
            x += run.rect.width;
        }
        lineTop += lineHeight;
    });
}

// Adds to the x that AlignVertically has set, so it must run second. One shift serves the whole
// line: 200 wide in a box of 800 moves by 300 when centred and by 600 when right-aligned.
void TextDisplay::AlignHorizontally(std::vector<TextRun>& runs, const Rect& box) const
{
    std::vector<TextAlign> modes{m_defaultHAlign};
    ForEachLine(runs, [&](const std::vector<size_t>& members) {
        TextAlign lineMode = modes.back();
        bool modeTaken = false;
        float width = 0.0f;
        for (size_t i : members)
        {
            const TextRun& run = runs[i];
            width += run.rect.width;
            if (run.kind == TextRunKind::Tag)
            {
                const std::string name = FirstToken(run);
                if (name == "halign")
                {
                    const std::string mode = SecondToken(run);
                    modes.push_back(mode == "left" ? kTextAlignLeft : mode == "right" ? kTextAlignRight : kTextAlignCentre);
                }
                else if (name == "center")
                {
                    modes.push_back(kTextAlignCentre);
                }
                else if (name == "/halign" || name == "/center")
                {
                    PopMode(modes);
                }
            }
            else if (!modeTaken && (run.kind == TextRunKind::Text || run.kind == TextRunKind::Space))
            {
                // The mode at the line's first word or space decides for the whole line; a halign
                // tag after it takes effect from the next line. A line without either uses the
                // mode it began with.
                lineMode = modes.back();
                modeTaken = true;
            }
        }
        float shift = 0.0f;
        if (lineMode == kTextAlignCentre)
            shift = (box.width - width) * 0.5f;
        else if (lineMode == kTextAlignRight)
            shift = box.width - width;
        for (size_t i : members)
            runs[i].rect.x += shift;
    });
}

// The order follows from what each pass reads: widths depend on the styles, breaks on the widths,
// and positions on the line numbers. Earlier contents of runs are replaced.
void TextDisplay::Layout(std::vector<TextRun>& runs, const char* markup, const Rect& box)
{
    runs = Tokenize(markup);
    PrepareFontStyles(runs);
    MeasureRuns(runs);
    BreakLines(runs, box.width);
    AlignVertically(runs, box);
    AlignHorizontally(runs, box);
}

void TextDisplay::LayoutInScreen(std::vector<TextRun>& runs, const char* markup)
{
    Layout(runs, markup, Rect(0.0f, 0.0f, kScreenWidth, kScreenHeight));
}

// Tag offsets are added here and not during layout, so they move the drawn words without affecting
// line breaks or measured boxes.
void TextDisplay::DrawRuns(const std::vector<TextRun>& runs)
{
    const TextStyle saved = m_style;
    for (const TextRun& run : runs)
    {
        if (run.kind != TextRunKind::Text)
            continue;
        m_style = run.style;
        // Only the font changes for an escape; scale and colours stay those of the run. If "japan"
        // is not registered, SetFont logs and the run's own font is used.
        if (run.text.find("&x") != std::string::npos)
            SetFont(kJapanFont);
        DrawText(run.rect.x + run.offsetX, run.rect.y + run.offsetY, run.text);
    }
    m_style = saved;
}

// The current font must not be null; both callers check it first. Indices count from the vertices
// already present, so new quads can follow earlier ones in the same buffers.
float TextDisplay::BuildQuads(float x, float y, const std::vector<int>& codes, std::vector<RwIm2DVertex>& vertices,
                              std::vector<RwImVertexIndex>& indices) const
{
    const Font* font = m_style.font;
    const float scaleX = m_displayScaleX * m_style.scaleX;
    const float scaleY = m_displayScaleY * m_style.scaleY;
    const RwReal z = RwIm2DGetNearScreenZ();
    // Stays 1 when there is no camera or its near clip plane is not above zero, which avoids a
    // division by zero.
    RwReal reciprocalW = 1.0f;
    if (Camera* camera = RwGraphics::Instance()->GetCamera())
    {
        if (camera->GetRwCamera() != nullptr && RwCameraGetNearClipPlane(camera->GetRwCamera()) > 0.0f)
            reciprocalW = 1.0f / RwCameraGetNearClipPlane(camera->GetRwCamera());
    }
    const RwUInt32 top = PackTextColour(m_style.topColour);
    const RwUInt32 bottom = PackTextColour(m_style.bottomColour);
    float penX = x;
    for (int code : codes)
    {
        const size_t base = vertices.size();
        const float advance = font->GetCharWidth(code, false);
        // Shifts the quad by a third of the gap between the two widths: 12 and 9 give 1. Equal
        // widths leave it at the pen.
        const float quadX = penX + (advance - font->GetCharWidth(code, true)) * kDigitCentring;
        Rect size;
        font->GetGlyphSize(code, size);
        Rect uv;
        font->GetGlyphUV(code, uv);
        const float width = size.width * scaleX;
        const float height = size.height * scaleY;
        // Only the top corners get the slant, so the glyph leans right while its foot stays in
        // place; a height of 20 gives 3.
        const float slant = m_style.italic ? kItalicSlant * height : 0.0f;
        vertices.push_back({quadX + slant, y, z, reciprocalW, top, uv.x, uv.y});
        vertices.push_back({quadX + width + slant, y, z, reciprocalW, top, uv.x + uv.width, uv.y});
        vertices.push_back({quadX + width, y + height, z, reciprocalW, bottom, uv.x + uv.width, uv.y + uv.height});
        vertices.push_back({quadX, y + height, z, reciprocalW, bottom, uv.x, uv.y + uv.height});
        const auto index = [base](size_t corner) { return static_cast<RwImVertexIndex>(base + corner); };
        // Corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left. With base 8 the two
        // triangles are 11, 10, 8 and 10, 9, 8.
        indices.insert(indices.end(), {index(3), index(2), index(0), index(2), index(1), index(0)});
        // The same sum as in GetTextWidth, so for the same codes and font the pen travels exactly
        // the width that layout reserved, apart from rounding.
        penX += advance * scaleX + scaleX * font->GetSpacingX();
    }
    return penX;
}

// Queues one string's quads, first drawing the older ones when the atlas changes or the index
// range would run out. Outside batch mode the queue is drawn at once, so each word is its own draw
// call.
void TextDisplay::DrawText(float x, float y, const std::string& text)
{
    Font* font = m_style.font;
    if (font == nullptr)
        return;
    if (m_batchRaster != font->GetRaster())
    {
        Flush();
        m_batchRaster = nullptr;
    }
    m_batchRaster = font->GetRaster();

    const std::vector<int> codes = DrawnCodes(text);
    // A batch never grows past what 16-bit indices reach.
    const size_t quads = std::min(codes.size(), kMaxBatchVertices / kVerticesPerQuad);
    // The 65536 reachable vertices hold 16384 quads. With 65000 waiting, 200 more characters need
    // 800 and would reach 65800, so the queue is drawn first and the new quads start from index 0.
    if (m_vertices.size() + quads * kVerticesPerQuad > kMaxBatchVertices)
        Flush();
    m_vertices.reserve(m_vertices.size() + quads * kVerticesPerQuad);
    m_indices.reserve(m_indices.size() + quads * kIndicesPerQuad);
    BuildQuads(x, y, std::vector<int>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(quads)), m_vertices,
               m_indices);
    if (!m_batchMode)
    {
        Flush();
        m_batchRaster = nullptr;
    }
}

void TextDisplay::Print(const char* markup)
{
    PrintInRect(markup, m_viewport);
}

// The box moves but keeps its size, so lines break where they do for Print.
void TextDisplay::PrintAt(const char* markup, float dx, float dy)
{
    PrintInRect(markup, Rect(m_viewport.x + dx, m_viewport.y + dy, m_viewport.width, m_viewport.height));
}

void TextDisplay::PrintInRect(const char* markup, const Rect& box)
{
    std::vector<TextRun> runs;
    Layout(runs, markup, box);
    DrawRuns(runs);
}

void TextDisplay::MeasureText(Rect& out, const char* markup)
{
    std::vector<TextRun> runs;
    Layout(runs, markup, m_viewport);
    bool any = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (const TextRun& run : runs)
    {
        if (run.kind != TextRunKind::Text)
            continue;
        // The first word seeds the box; growing it from the zeros above would pull it to the
        // origin. Words at 300 to 340 and 350 to 400 give left 300 and width 100.
        if (!any)
        {
            left = run.rect.x;
            top = run.rect.y;
            right = run.rect.x + run.rect.width;
            bottom = run.rect.y + run.rect.height;
            any = true;
            continue;
        }
        left = std::min(left, run.rect.x);
        top = std::min(top, run.rect.y);
        right = std::max(right, run.rect.x + run.rect.width);
        bottom = std::max(bottom, run.rect.y + run.rect.height);
    }
    out = any ? Rect(left, top, right - left, bottom - top) : Rect();
}

Rect TextDisplay::MeasureText(const char* markup)
{
    Rect out;
    MeasureText(out, markup);
    return out;
}

// The spacing after the last character counts too: three characters of 10 with spacing 2 are 36
// wide at scale 1.
float TextDisplay::GetTextWidth(const char* text) const
{
    const Font* font = m_style.font;
    if (font == nullptr || text == nullptr)
        return 0.0f;
    float width = 0.0f;
    for (int code : DecodeFontText(text))
        width += (font->GetCharWidth(code, false) + font->GetSpacingX()) * m_style.scaleX * m_displayScaleX;
    return width;
}

float TextDisplay::GetLineHeight() const
{
    if (m_style.font == nullptr)
        return 0.0f;
    return m_style.font->GetHeight() * m_style.scaleY * m_displayScaleY;
}

void TextDisplay::PrintToQuads(std::vector<TextQuadSet>& quads, const char* markup, float dx, float dy)
{
    std::vector<TextRun> runs;
    Layout(runs, markup, Rect(m_viewport.x + dx, m_viewport.y + dy, m_viewport.width, m_viewport.height));
    size_t words = 0;
    for (const TextRun& run : runs)
        words += run.kind == TextRunKind::Text ? 1 : 0;
    // One set per word in run order, replacing what the vector held. Each set starts empty, so its
    // indices are relative to its own vertices.
    quads.assign(words, TextQuadSet{});
    const TextStyle saved = m_style;
    size_t next = 0;
    for (const TextRun& run : runs)
    {
        if (run.kind != TextRunKind::Text)
            continue;
        m_style = run.style;
        TextQuadSet& set = quads[next++];
        set.font = m_style.font;
        // A word without a font keeps its empty set, so later words still land at their own index.
        if (set.font == nullptr)
            continue;
        std::vector<int> codes = DrawnCodes(run.text);
        // Beyond 16-bit indices a word keeps its first quads.
        codes.resize(std::min(codes.size(), kMaxBatchVertices / kVerticesPerQuad));
        BuildQuads(run.rect.x, run.rect.y, codes, set.vertices, set.indices);
    }
    m_style = saved;
}
