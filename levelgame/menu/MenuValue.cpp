/*
 * Supplies the stateless helpers that value buttons build on. A button reads its attributes, finds
 * its integer through the item's menu and hands it to Change, whose step callback combines Stepped
 * and KeepInRange before the script judges the result. The arrow functions scale virtual units by
 * the current camera and draw through the shared TextDisplay.
 */
#include "levelgame/menu/MenuValue.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuItem.h"
#include "levelgame/menu/MenuText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
// One over 800 and one over 600, so a 1280 x 720 camera gives scales of 1.6 and 1.2.
constexpr float kValueScaleX = 0.00125f;
constexpr float kValueScaleY = 0.0016666666666666668f;
constexpr float kArrowWidth = 25.0f;
constexpr float kArrowLeftGap = 26.0f;
constexpr float kArrowGap = 5.0f;
constexpr float kArrowRise = 5.0f;
// The brackets are escaped because bare ones open and close markup tags.
const char* const kLeftArrow = "<font normal>&lt;</font>";
const char* const kRightArrow = "<font normal>&gt;</font>";
}

namespace MenuValue
{
void ReadFace(const XmlNode& element, const char* owner, Face& face)
{
    if (const XmlAttribute* text = element.FindAttribute("text"))
        face.text = text->value;
    // The default is built from face.text, so this has to follow the read of "text".
    face.selectedText = element.HasAttribute("selectedText") ? element.GetAttribute("selectedText")
                                                             : "<font selected>" + face.text + "</font>";
    MenuItem::ReadFloatPair(&element, "position", face.position[0], face.position[1]);
    MenuText::ReadHAlign(&element, face.hasAlignment, face.alignment, owner);
    face.valueName = element.GetAttribute("value");
    face.minimum = ReadInt(element, "minValue", 0);
    face.maximum = ReadInt(element, "maxValue", 0);
}

int ReadInt(const XmlNode& element, const char* attribute, int fallback)
{
    const XmlAttribute* found = element.FindAttribute(attribute);
    int value = fallback;
    // Leading digits are enough for "%d": "12px" reads as 12, while an empty value gives the
    // fallback.
    if (found != nullptr && std::sscanf(found->value.c_str(), "%d", &value) != 1)
        value = fallback;
    return value;
}

bool ReadSwitch(const XmlNode& element, const char* attribute)
{
    // The word "true" is not a number and reads as off here; ReadTrue accepts it but rejects "1".
    return ReadInt(element, attribute, 0) != 0;
}

bool ReadTrue(const XmlNode& element, const char* attribute)
{
    const XmlAttribute* found = element.FindAttribute(attribute);
    return found != nullptr && found->value == "true";
}

int* Find(const MenuItem& item, const std::string& name)
{
    const Menu* menu = item.GetMenu();
    return menu != nullptr ? menu->GetIntVariable(name.c_str()) : nullptr;
}

bool CheckBound(const int* value, const std::string& name)
{
    if (value != nullptr)
        return true;
    DebugWarning("Edit Value %s does not exist!\n", name.c_str());
    return false;
}

int Stepped(int value, long long delta)
{
    constexpr long long kLowest = std::numeric_limits<int>::min();
    constexpr long long kHighest = std::numeric_limits<int>::max();
    // The sum is formed in the wider type before clamping, because an int could overflow:
    // 2147483647 plus 1 stays 2147483647.
    return static_cast<int>(std::clamp(static_cast<long long>(value) + delta, kLowest, kHighest));
}

void KeepInRange(int& value, int minimum, int maximum, bool wrap)
{
    // Wrapping lands exactly on the other end and drops the overshoot: in 0 to 10, 13 becomes 0,
    // not 2.
    if (value < minimum)
        value = wrap ? maximum : minimum;
    else if (value > maximum)
        value = wrap ? minimum : maximum;
}

bool AtMin(const int* value, int minimum, bool wrap)
{
    return value != nullptr && !wrap && *value <= minimum;
}

bool AtMax(const int* value, int maximum, bool wrap)
{
    return value != nullptr && !wrap && *value >= maximum;
}

bool Change(int* value, const std::function<void(int&)>& step, const std::function<int()>& runScript)
{
    if (value == nullptr)
        return false;
    const int old = *value;
    for (int attempts = 0;;)
    {
        // The new value is already stored when the script runs, so the script can judge it. After
        // a skip the next step starts from the skipped value, such as 3, 4, 5.
        step(*value);
        const int result = runScript();
        if (result == kMenuCommandRefuse)
        {
            *value = old;
            break;
        }
        // Tested ahead of the skip answer, so the 21st run restores the old value whatever the
        // script returned.
        if (++attempts > kMaxAttempts)
        {
            *value = old;
            break;
        }
        if (result != kMenuCommandSkip)
            break;
    }
    // True after a refusal as well: it says that the value was bound, not that it changed.
    return true;
}

float ScaleX()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    return camera != nullptr ? camera->GetWidth() * kValueScaleX : 0.0f;
}

float ScaleY()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    return camera != nullptr ? camera->GetHeight() * kValueScaleY : 0.0f;
}

const MenuItem* Target(const Menu& menu, const std::string& name)
{
    return name.empty() ? nullptr : menu.GetItem(name.c_str(), 0);
}

void DrawOffsetArrows(const MenuItem& target, bool leftClosed, bool rightClosed)
{
    const float kx = ScaleX();
    const float ky = ScaleY();
    const Rect t = target.GetBounds();
    // At scale 1 with zero offsets, a target from x 100 to 150 gets a left box from 74 to 99 and a
    // right box from 155 to 180.
    const Rect leftBox(t.x - (target.GetTargetLOffsetX() + kArrowLeftGap) * kx,
                       t.y - (target.GetTargetLOffsetY() + kArrowRise) * ky, kArrowWidth * kx, t.height);
    const Rect rightBox(t.x + t.width + (target.GetTargetROffsetX() + kArrowGap) * kx,
                        t.y - (target.GetTargetROffsetY() + kArrowRise) * ky, kArrowWidth * kx, t.height);
    const std::string left = leftClosed ? MenuText::Wrap(kLeftArrow, 128, 128, 128, 128) : kLeftArrow;
    const std::string right = rightClosed ? MenuText::Wrap(kRightArrow, 128, 128, 128, 128) : kRightArrow;
    DrawArrows(left, leftBox, right, rightBox);
}

void DrawArrows(const std::string& left, const Rect& leftBox, const std::string& right, const Rect& rightBox)
{
    TextDisplay* display = TextDisplay::Instance();
    // Other text uses the same display and would be laid out in the right arrow's box if these two
    // settings were not saved.
    const Rect box = display->GetViewport();
    const TextAlign alignment = display->GetDefaultHAlign();
    display->SetDefaultHAlign(kTextAlignCentre);
    display->SetViewport(leftBox);
    display->Print(left.c_str());
    display->SetViewport(rightBox);
    display->Print(right.c_str());
    display->SetViewport(box);
    display->SetDefaultHAlign(alignment);
}
}
