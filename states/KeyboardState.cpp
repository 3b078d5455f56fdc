/*
 * Lets the player type the pet's name by tapping a picture keyboard and stores it in GameData.
 * InitState loads both case pictures, the OK button and the key rectangles from XML, then takes
 * over the stored name. A new touch runs through UpdateKeyInput, FindKey and PressKey, which edit
 * m_name, and the result is written back to GameData at once. OK or Enter ends in Confirm, which
 * asks for kHouseState and sets m_done to stop further typing.
 */
#include "states/KeyboardState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/GameLoop.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"
#include "states/base/FrontEndFrame.h"
#include "states/base/SceneXml.h"

#include <algorithm>

PW_REGISTER_CLASS(GameStateRegistry, GameState, KeyboardState)

namespace
{
constexpr int kGroupCount = 3;
// Far outside the screen; keeps a wild value in the file from overflowing
// when it is scaled.
constexpr int kMaxGridValue = 1 << 16;

// Clamping comes before scaling, so the result stays within 65536 * 4 = 262144 either way and
// Contains can add a position and a size without overflow. A normal value such as 30 on the grid
// becomes 120 on the screen.
int GridValue(const XmlNode& element, const char* name)
{
    const int value = SceneXml::ReadInt(element, name);
    const int bounded = std::clamp(value, -kMaxGridValue, kMaxGridValue);
    if (bounded != value)
        DebugError("KeyboardState: the key \"%s\" in %s has %s %d, far off the screen\n",
                   element.GetAttribute("char", "").c_str(), KeyboardState::kKeyboardFile, name, value);
    return bounded * KeyboardState::kGridScale;
}
}

bool KeyboardState::Key::Contains(int px, int py) const
{
    // Both edges count, so a key at x 40 with width 80 takes 40 to 120. Where two keys share an
    // edge, FindKey settles it by its search order.
    return !text.empty() && px >= x && px <= x + width && py >= y && py <= y + height;
}

KeyboardState::KeyboardState() = default;

KeyboardState::~KeyboardState()
{
    DestroyElements();
}

void KeyboardState::InitState()
{
    BaseState::InitState();
    SetBackState(kBackState);
    m_lowerCasePicture.Load(kLowerCasePicture);
    m_upperCasePicture.Load(kUpperCasePicture);

    // The source is a strip of three 64-pixel frames, 192 wide, starting at row 128. OK starts
    // disabled; UpdateState enables it once a name is stored.
    m_okButton = FrontEndFrame::MakeOkButton(
        m_scene, kButtonPicture, NDSIntRect(0, kOkSourceY, kOkFrames * kOkFrameSize, kOkFrameSize),
        NDSPoint3{kOkX, kOkY, 0}, this);
    if (m_okButton != nullptr)
        m_okButton->Disable();

    // The typed name, which the pictures do not show.
    m_nameText = MakeTextBox(GraphicsManager::kScreenWidth, kNameHeight, kTextAlignCentre, kTextAlignTop, 1.0f);
    m_nameText->SetOrigin(0, kNameY);

    LoadSceneXml(kKeyboardFile);
    m_name = GameData::Instance()->GetPetName();
}

// Runs from ExitState and again from the destructor; resetting an empty pointer does nothing.
void KeyboardState::DestroyElements()
{
    m_okButton.reset();
    m_nameText.reset();
}

void KeyboardState::ExitState()
{
    m_lowerCasePicture.Release();
    m_upperCasePicture.Release();
    DestroyElements();
    BaseState::ExitState();
}

void KeyboardState::LoadScene(const XmlNode* node)
{
    if (node == nullptr)
        return;
    if (node->GetChildCount() < kGroupCount)
        DebugError("KeyboardState: %s has %d key groups of 3; the keyboard lacks the others\n", kKeyboardFile,
                   node->GetChildCount());
    // The order in the file counts: special, lower case, upper case, which is not the order of the
    // Case values. A missing group is passed as null so that ReadKeys still empties its array.
    ReadKeys(node->GetChildCount() > 0 ? node->GetChild(0) : nullptr, m_specialKeys);
    ReadKeys(node->GetChildCount() > 1 ? node->GetChild(1) : nullptr, m_lowerCaseKeys);
    ReadKeys(node->GetChildCount() > 2 ? node->GetChild(2) : nullptr, m_upperCaseKeys);
}

template <size_t Count>
void KeyboardState::ReadKeys(const XmlNode* group, std::array<Key, Count>& keys)
{
    // Clearing first leaves the slots beyond a short group with empty text, which Contains
    // rejects. Children past the array's size are ignored.
    keys.fill(Key{});
    if (group == nullptr)
        return;
    const int count = std::min(group->GetChildCount(), static_cast<int>(Count));
    for (int i = 0; i < count; ++i)
        keys[static_cast<size_t>(i)] = ReadKey(*group->GetChild(i));
}

KeyboardState::Key KeyboardState::ReadKey(const XmlNode& element)
{
    Key key;
    key.text = element.GetAttribute("char", "");
    key.x = GridValue(element, "x");
    key.y = GridValue(element, "y");
    key.width = GridValue(element, "width");
    key.height = GridValue(element, "height");
    key.highlight = SceneXml::ReadInt(element, "highlight");
    return key;
}

const KeyboardState::Key& KeyboardState::GetCaseKey(int keyCase, int index) const
{
    // Any value but kLowerCase picks the upper case, and the index is not checked.
    const CaseKeys& keys = keyCase == kLowerCase ? m_lowerCaseKeys : m_upperCaseKeys;
    return keys[static_cast<size_t>(index)];
}

const KeyboardState::Key* KeyboardState::FindKey(int x, int y) const
{
    for (const Key& key : m_specialKeys)
    {
        if (key.Contains(x, y))
            return &key;
    }
    for (const Key& key : m_case == kLowerCase ? m_lowerCaseKeys : m_upperCaseKeys)
    {
        if (key.Contains(x, y))
            return &key;
    }
    return nullptr;
}

void KeyboardState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // Read before this frame's keys, so the first letter typed enables OK in the next frame.
    const bool named = GameData::Instance()->GetPetName()[0] != '\0';
    if (m_okButton != nullptr)
        m_okButton->SetEnabled(named);
    if (!m_done)
    {
        UpdateKeyInput();
        if (m_okButton != nullptr)
            m_okButton->Update(seconds);
    }
    SetMusic(kMusicMenu);
    // Enter confirms even when the button's picture is missing.
    if (named && Input::WasPressed(NDSInputMapperPW::kConfirm))
        Confirm();
}

void KeyboardState::UpdateKeyInput()
{
    // Only the start of a touch types, so holding the stylus down gives one letter.
    if (Input::GetValue(NDSInputMapperPW::kTouchBegan) == 0.0f)
        return;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    if (const Key* key = FindKey(x, y))
        PressKey(*key);
    GameData::Instance()->SetPetName(m_name.c_str());
}

void KeyboardState::PressKey(const Key& key)
{
    // Delete and caps are handled before the length check, so both still work when the name is
    // full.
    if (key.text == kDeleteKey)
    {
        if (!m_name.empty())
            m_name.pop_back();
        return;
    }
    if (key.text == kCapsKey)
    {
        m_case = m_case == kUpperCase ? kLowerCase : kUpperCase;
        return;
    }
    if (m_name.size() >= static_cast<size_t>(GameData::kMaxPetNameLength))
        return;
    // The space key's label is swapped for a single blank.
    m_name += key.text == kSpaceKey ? std::string(" ") : key.text;
    // A key of several characters may run past the career's name field;
    // what the player sees is what is stored.
    if (m_name.size() > static_cast<size_t>(GameData::kMaxPetNameLength))
        m_name.resize(GameData::kMaxPetNameLength);
}

void KeyboardState::RenderState()
{
    BaseState::RenderState();
    if (m_case == kUpperCase)
        m_upperCasePicture.Render();
    else
        m_lowerCasePicture.Render();
    if (m_okButton != nullptr)
        m_okButton->Render();
    m_nameText->SetText(m_name.c_str());
    m_nameText->Render();
    RenderOverlay();
}

bool KeyboardState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    // The null test on the sender matters: without its picture m_okButton is null and would equal
    // a null sender.
    if (!BaseState::OnMessage(sender, messageId, param) && sender != nullptr && sender == m_okButton.get() &&
        messageId == sender->GetMessageId("Clicked"))
        Confirm();
    return true;
}

void KeyboardState::Confirm()
{
    // The button and Enter were allowed by the name as the frame began; a
    // delete in the same frame may have emptied it since.
    if (m_name.empty())
        return;
    GameData::Instance()->SetPetName(m_name.c_str());
    if (SwitchManager::Instance()->CanSwitch())
        SwitchManager::Instance()->RequestSwitch(kHouseState, GameLoop::kRequestScreen, 0);
    m_done = true;
}
