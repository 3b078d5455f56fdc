/*
 * Draws and drives an on-screen keyboard whose keys are indices into a list of labels chosen by
 * language. Direction messages move the cursor over the grid and typed characters look a key up;
 * both set m_selectedKey, which decides the handler that a later "menu select" runs and which
 * GetSelectedKey turns back into a label. Cursor and selection differ only for letters without a
 * place on the grid. The labels are rebuilt on each use, so a change of language shows at the next
 * draw.
 */
#include "levelgame/menu/MenuVirtualKeyboard.h"

#include "core/Debug.h"
#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "graphics/DebugDisplay.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/TextDisplay.h"
#include "levelgame/GameParameters.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuVirtualKeyboard)

namespace
{
// Keys 0 to 35 are the same in every language; the space, backspace and OK
// labels and the seven typed-only letters follow (Latin-1).
#define PW_KEYBOARD_COMMON "1|2|3|4|5|6|7|8|9|0|A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|"
// The leading bar closes the backspace label, just as the common part ends with the bar after Z.
// Order gives the key numbers: 36 common labels as 0 to 35, then space 36, backspace 37, OK 38 and
// the letters from 39 to 45.
#define PW_KEYBOARD_EXTRA "|OK|\xC4|\xD6|\xDC|\xDF|\xC5|\xC9|\xCE"
// Indexed by the language number of GameParameters. In the German row the S ends the hex escape
// before it; a letter from A to F in that place would be read as part of the escape.
const char* const kKeyboardLayouts[] = {
    PW_KEYBOARD_COMMON "SPACE|BACKSPACE" PW_KEYBOARD_EXTRA,
    PW_KEYBOARD_COMMON "LEERTASTE|L\xD6SCHEN" PW_KEYBOARD_EXTRA,
    PW_KEYBOARD_COMMON "ESPACE|EFFACER" PW_KEYBOARD_EXTRA,
    PW_KEYBOARD_COMMON "ESPACIO|RETROCESO" PW_KEYBOARD_EXTRA,
    PW_KEYBOARD_COMMON "SPAZIO|INDIETRO" PW_KEYBOARD_EXTRA,
};
#undef PW_KEYBOARD_COMMON
#undef PW_KEYBOARD_EXTRA

// A key number is row times 10 plus column. Row 3 holds U to Z in columns 0 to 5, then space,
// backspace and OK, so Z is 35 and OK is 38.
constexpr int kLastRow = 3;
constexpr int kLastLetterColumn = 5;  // "Z" in the last row
constexpr int kSpaceColumn = 6;
constexpr int kBackspaceColumn = 7;
constexpr int kOkColumn = 8;
constexpr int kLastRowColumns = 9;

// Layout in virtual-screen units: each letter row starts further left.
constexpr float kKeyLeft = -250.0f;
constexpr float kKeyPitch = 35.0f;
constexpr float kRowSlant = -10.0f;
constexpr float kRowPitch = 38.0f;

const Color kKeyboardBoxColour(1.0f, 0.0f, 0.0f, 0.3f);
}

std::vector<std::string> MenuVirtualKeyboard::Layout()
{
    const int language = GameParameters::Instance()->language;
    const int index = language >= 0 && language < static_cast<int>(std::size(kKeyboardLayouts)) ? language : 0;
    std::vector<std::string> labels;
    std::string label;
    for (const char* c = kKeyboardLayouts[index];; ++c)
    {
        if (*c == '|' || *c == '\0')
        {
            // The terminator closes a label just as a bar does; otherwise the last letter would be
            // lost.
            labels.push_back(label);
            label.clear();
            if (*c == '\0')
                break;
        }
        else
        {
            label += *c;
        }
    }
    return labels;
}

void MenuVirtualKeyboard::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element == nullptr)
        return;
    ReadFloatPair(element, "position", m_position[0], m_position[1]);
    m_text = element->GetAttribute("text");
    m_selectedText = element->HasAttribute("selectedText") ? element->GetAttribute("selectedText")
                                                           : "<font selected>" + m_text + "</font>";
    MenuText::ReadHAlign(element, m_hasAlignment, m_alignment, "MenuVirtualKeyboard");
    m_selectScript = element->GetAttribute("OnSelect");
}

void MenuVirtualKeyboard::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

std::string MenuVirtualKeyboard::GetSelectedKey() const
{
    const std::vector<std::string> labels = Layout();
    return m_selectedKey >= 0 && m_selectedKey < static_cast<int>(labels.size()) ? labels[m_selectedKey]
                                                                                  : std::string();
}

bool MenuVirtualKeyboard::FindKey(const std::string& label)
{
    const std::vector<std::string> labels = Layout();
    for (int key = 0; key < static_cast<int>(labels.size()); ++key)
    {
        if (labels[key] == label)
        {
            m_selectedKey = key;
            // The selection keeps the true number, such as 39, while the cursor falls back to 10.
            m_cursor = key < kDrawnKeys ? key : kOffGridCursor;
            return true;
        }
    }
    return false;
}

void MenuVirtualKeyboard::Type(unsigned char character)
{
    // Space, backspace and return pick their keys by place: their labels
    // differ from language to language.
    int key = -1;
    switch (character)
    {
    case 8: key = kBackspaceKey; break;
    case 13: key = kOkKey; break;
    case 32: key = kSpaceKey; break;
    default: break;
    }
    if (key >= 0)
    {
        m_selectedKey = key;
        m_cursor = key;
        return;
    }
    // Labels match byte for byte, case included: "A" picks key 10, while "a" has no label and
    // leaves the selection alone.
    FindKey(std::string(1, static_cast<char>(character)));
}

void MenuVirtualKeyboard::Move(int messageId)
{
    MessageServer* server = MessageServer::Instance();
    // Cursor 27 is row 2, column 7. The cursor stays below 39, so the row is 3 at most.
    int row = m_cursor / kColumns;
    int column = m_cursor % kColumns;
    if (messageId == server->GetMessageId("menu left"))
    {
        // Adding one less than the row length steps left without a negative remainder. The last
        // row is two rings, as space and backspace are drawn on a line below the letters: OK goes
        // to Z, on down to U and back to OK, while space and backspace swap with each other.
        if (row < kLastRow)
            column = (column + kColumns - 1) % kColumns;
        else if (column == kOkColumn)
            column = kLastLetterColumn;
        else if (column == kSpaceColumn)
            column = kBackspaceColumn;
        else
            column = (column + kLastRowColumns - 1) % kLastRowColumns;
    }
    else if (messageId == server->GetMessageId("menu right"))
    {
        // The same two rings the other way round: Z steps to OK, and OK returns to U through (8 +
        // 1) % 9 = 0.
        if (row < kLastRow)
            column = (column + 1) % kColumns;
        else if (column == kLastLetterColumn)
            column = kOkColumn;
        else if (column == kBackspaceColumn)
            column = kSpaceColumn;
        else
            column = (column + 1) % kLastRowColumns;
    }
    else if (messageId == server->GetMessageId("menu up"))
    {
        if (row == 0)
        {
            row = kLastRow;
            column = column < 4 ? kBackspaceColumn : kSpaceColumn;
        }
        else if (row == kLastRow && column == kSpaceColumn)
            column = 1;
        else if (row == kLastRow && column == kBackspaceColumn)
            column = kLastLetterColumn;
        else if (row == kLastRow && column == kOkColumn)
        {
            // Straight up from column 8 would be S; OK goes to the end of the row instead, which
            // is T.
            row = kLastRow - 1;
            column = kColumns - 1;
        }
        else
            --row;
    }
    else if (messageId == server->GetMessageId("menu down"))
    {
        // The row below has letters in columns 0 to 5 only, so 6 and 7 fold onto Z, and 8 and 9
        // onto OK. Without this Q would land on space, and T on key 39, past the drawn keys.
        if (row == kLastRow - 1)
        {
            row = kLastRow;
            if (column >= kOkColumn)
                column = kOkColumn;
            else if (column >= kSpaceColumn)
                column = kLastLetterColumn;
        }
        else if (row == kLastRow && column == kSpaceColumn)
        {
            row = 0;
            column = 1;
        }
        else if (row == kLastRow && column == kBackspaceColumn)
        {
            row = 0;
            column = kLastLetterColumn;
        }
        else if (row == kLastRow)
            column = column > 2 ? kBackspaceColumn : kSpaceColumn;
        else
            ++row;
    }
    else
    {
        // A message that is not a direction changes nothing and gives no feedback.
        return;
    }
    // A typed-only letter loses its selection here: its cursor stands on A, so a step right
    // selects B.
    m_selectedKey = row * kColumns + column;
    m_cursor = m_selectedKey;
    m_menu->Feedback("toggle");
}

void* MenuVirtualKeyboard::HandleMessage(int messageId, void* data)
{
    if (m_fadeState != kMenuFadeStill || !m_selected || m_menu == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("menu select"))
    {
        DebugPrintf("Keyboard Select.\n");
        Menu* menu = m_menu;
        RunHandler(m_selectedKey == kOkKey ? "OnOk" : "OnSelect");
        menu->Feedback("select");
    }
    else if (messageId == server->GetMessageId("key press"))
    {
        // Typing only moves the selection. The handler waits for a separate "menu select".
        if (data != nullptr)
            Type(*static_cast<const unsigned char*>(data));
    }
    else
    {
        Move(messageId);
    }
    return nullptr;
}

void MenuVirtualKeyboard::KeyPlace(int key, float x, float y, float& keyX, float& keyY)
{
    switch (key)
    {
    case kSpaceKey:
        keyX = x - 240.0f;
        keyY = y + 160.0f;
        return;
    case kBackspaceKey:
        keyX = x - 105.0f;
        keyY = y + 160.0f;
        return;
    case kOkKey:
        keyX = x + 32.0f;
        keyY = y + 117.0f;
        return;
    default:
        break;
    }
    // Z is row 3, column 5, which gives x - 250 + 175 - 30 = x - 105 and y + 114, right above
    // backspace.
    const int row = key / kColumns;
    const int column = key % kColumns;
    keyX = x + kKeyLeft + kKeyPitch * static_cast<float>(column) + kRowSlant * static_cast<float>(row);
    keyY = y + kRowPitch * static_cast<float>(row);
}

std::string MenuVirtualKeyboard::KeyMarkup(int key, const std::string& label) const
{
    std::string markup = label;
    // Of the drawn labels only the space and backspace words are longer than two bytes, so OK and
    // the single characters keep their full size.
    if (label.size() > 2)
        markup = "<scale 0.6>" + markup + "</scale>";
    if (key != kOkKey)
        markup = "<font normal>" + markup + "</font>";
    // The cursor is shown by leaving this colour off its key.
    if (key != m_cursor)
        markup = MenuText::Wrap(markup, 255, 96, 0);
    return markup;
}

void MenuVirtualKeyboard::Render()
{
    if (!m_visible || m_menu == nullptr)
        return;
    TextDisplay* display = TextDisplay::Instance();
    const TextAlign alignment = display->GetDefaultHAlign();
    display->SetDefaultHAlign(kTextAlignCentre);
    const std::vector<std::string> labels = Layout();
    const bool boxes = DebugDisplay::Instance()->SetCategory("Display Menu Boxes");
    for (int key = 0; key < kDrawnKeys; ++key)
    {
        float x = 0.0f;
        float y = 0.0f;
        KeyPlace(key, m_position[0], m_position[1], x, y);
        // The fade offset is in virtual units, so it has to be added before ScalePoint converts to
        // pixels.
        x += GetFadeOffset();
        m_menu->ScalePoint(x, y);
        display->PrintAt(KeyMarkup(key, labels[key]).c_str(), x, y);
        if (boxes)
            DrawBlendedQuad2D(m_bounds, kKeyboardBoxColour);
    }
    display->SetDefaultHAlign(alignment);
}
