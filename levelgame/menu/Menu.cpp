/*
 * Builds a menu screen from XML and runs it. Load turns child elements into items, pulls in macro
 * files and keeps the parsed trees, whose root attributes hold scripts. RunScript splits a script
 * into commands and sends them to the listener, which carries them out. Transition starts the
 * slides, and Update moves the menu to shown or hidden once the items have all finished. The item
 * list owns the items, and its order decides updating, drawing and moving the selection.
 */
#include "levelgame/menu/Menu.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MessageServer.h"
#include "core/String.h"
#include "core/Tokenizer.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "graphics/TextManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
// The delay before an item slides: items further right start earlier and
// items further down later, so a screen sweeps in from its top right.
constexpr float kFadeInBaseDelay = 0.2f;
constexpr float kFadeDelayPerX = 0.00025f;
constexpr float kFadeDelayPerY = 0.0005f;
constexpr float kMaxFadeDelay = 0.3f;

float ClampDelay(float delay)
{
    // Items placed at infinite or not-a-number places would get no delay
    // that ever runs out, and the screen would never finish its slide.
    if (std::isnan(delay))
        return 0.0f;
    // Infinite delays end up at 0 or 0.3 here. Not-a-number compares false with both limits and
    // would pass through, hence the test above.
    return std::clamp(delay, 0.0f, kMaxFadeDelay);
}

// Replaces, on the macro root's direct children, every attribute value that
// names a parameter of the macro element by that parameter's value.
void SubstituteMacroParameters(XmlNode& macroRoot, const XmlNode& macroElement)
{
    for (int c = 0; c < macroRoot.GetChildCount(); ++c)
    {
        XmlNode* child = macroRoot.GetChild(c);
        for (int a = 0; a < child->GetAttributeCount(); ++a)
        {
            // The whole value must equal the parameter's name: with title="Options" on the macro
            // element, a child's text="title" becomes text="Options". The macro's own "name"
            // attribute counts as a parameter too. Nested macro elements among the children are
            // also substituted, so parameters can be handed down.
            const XmlAttribute* parameter = macroElement.FindAttribute(child->GetAttributeAt(a).value.c_str());
            if (parameter != nullptr)
                child->SetAttributeValue(a, parameter->value);
        }
    }
}
}

Menu::Menu() = default;

Menu::~Menu()
{
    DestroyAll();
}

void Menu::DestroyAll()
{
    // The items go before the roots, because they were created from nodes of those trees.
    for (std::unique_ptr<MenuItem>& item : m_items)
        item.reset();
    m_items.clear();
    m_roots.clear();
    m_macroCount = 0;
    m_macroLimitLogged = false;
}

bool Menu::Load(XmlNode* element, bool keep, bool include)
{
    if (element == nullptr)
    {
        DebugError("Menu::Load: no element\n");
        return false;
    }
    // Takes ownership of the element. This happens before the children are built, so a screen's
    // root stands ahead of the roots of its macros. Groups pass false, as their node already
    // belongs to a kept tree and would otherwise be deleted twice.
    if (keep)
        m_roots.emplace_back(element);

    for (int i = 0; i < element->GetChildCount(); ++i)
    {
        XmlNode* child = element->GetChild(i);
        const std::string& tag = child->GetTag();
        // A tag Button asks the registry for "MenuButton". The registry is asked first, so a
        // registered type takes precedence over the built-in Macro and Group tags.
        if (MenuItem* item = MenuElementRegistry().Create("Menu" + tag, false))
        {
            // Set before Create, so the item knows its menu while it reads its element. It joins
            // the list last and cannot be found by name until then.
            item->SetMenu(this);
            item->Create(child);
            AddItem(item);
        }
        else if (tag == "Macro")
            LoadMacro(*child);
        else if (tag == "Group")
        {
            // A missing or empty script gives 0, so the group is built; a negative answer leaves
            // the whole group out.
            const std::string& script = child->GetAttribute("OnCreate");
            if (RunScript(nullptr, script.c_str(), nullptr) >= 0)
                Load(child, false, false);
        }
        // Any other element is skipped without a word.
    }

    // Has to follow the loop, as Select looks the item up by name. A macro's own choice is made
    // during the loop, so the including screen's choice replaces it.
    if (const XmlAttribute* selected = element->FindAttribute("selected"))
        Select(selected->value.c_str());
    // A macro is built while its screen is still incomplete, so its load does not run the script.
    if (!include)
        RunRootScript("OnLoad");
    return true;
}

bool Menu::LoadScreen(const std::string& name, const char* owner)
{
    // Nothing is cleared first: items from an earlier load would stay. SaveGameMenu::SetMenu makes
    // a new Menu for each screen.
    File* file = FileSystem::Instance()->OpenReadText(std::string(kScreenFolder) + name + ".xml", true);
    if (file == nullptr)
    {
        DebugError("%s::SetMenu could not find menu <%s>\n", owner, name.c_str());
        return false;
    }
    std::unique_ptr<XmlNode> root;
    {
        XmlParser parser;
        root = parser.Parse(file, true);
    }
    if (root == nullptr)
    {
        DebugError("%s::SetMenu: menu <%s> holds no XML element\n", owner, name.c_str());
        return false;
    }
    return Load(root.release(), true, false);
}

void Menu::LoadMacro(const XmlNode& element)
{
    const std::string& name = element.GetAttribute("name");
    // Stops a macro that includes itself, directly or through others, since Load and LoadMacro
    // call each other.
    if (m_macroDepth >= kMaxMacroDepth)
    {
        DebugError("Menu::Load: macro <%s> nested deeper than %d, not built\n", name.c_str(), kMaxMacroDepth);
        return;
    }
    // The depth limit alone does not keep a screen small: macros that each include two more double
    // in number at every level.
    if (m_macroCount >= kMaxMacros)
    {
        if (!m_macroLimitLogged)
            DebugError("Menu::Load: more than %d macros in one screen; <%s> and the rest not built\n", kMaxMacros,
                       name.c_str());
        m_macroLimitLogged = true;
        return;
    }
    const std::string path = std::string(kScreenFolder) + "macro_" + name + ".xml";
    // A macro whose file is missing is skipped without a word.
    File* file = FileSystem::Instance()->OpenReadText(path, true);
    if (file == nullptr)
        return;
    std::unique_ptr<XmlNode> root;
    {
        XmlParser parser;
        root = parser.Parse(file, true);
    }
    if (root == nullptr)
    {
        DebugError("Menu::Load: macro file %s holds no element; skipped\n", path.c_str());
        return;
    }
    SubstituteMacroParameters(*root, element);
    ++m_macroCount;
    // Raised just around the nested load, so it measures nesting and not siblings. The count above
    // is not lowered again.
    ++m_macroDepth;
    Load(root.release(), true, true);
    --m_macroDepth;
}

void Menu::RunRootScript(const char* attribute)
{
    const XmlNode* root = GetRoot();
    if (root == nullptr)
        return;
    const XmlAttribute* script = root->FindAttribute(attribute);
    if (script != nullptr && !script->value.empty())
        RunScript(nullptr, script->value.c_str(), nullptr);
}

void Menu::Update(float seconds)
{
    RunRootScript("OnUpdate");
    for (const std::unique_ptr<MenuItem>& item : m_items)
        item->Update(seconds);

    const auto all = [this](int fadeState) {
        // True for an empty list, so a screen without items ends its slide at the next update
        // instead of holding up the switch to another screen.
        return std::all_of(m_items.begin(), m_items.end(),
                           [fadeState](const std::unique_ptr<MenuItem>& item) { return item->GetFadeState() == fadeState; });
    };
    if (m_transition == kMenuFadingIn && all(kMenuFadeShown))
        Transition(kMenuShown);
    else if (m_transition == kMenuFadingOut && all(kMenuFadeGone))
        Transition(kMenuHidden);
}

void Menu::Render()
{
    if (m_transition == kMenuHidden)
        return;
    // An offset left by the last frame must not shift this one; SetOffset can change it again
    // while the items are drawn.
    m_offset[0] = m_offset[1] = 0.0f;
    for (const std::unique_ptr<MenuItem>& item : m_items)
        item->Render();
}

void* Menu::HandleMessage(int messageId, void* /*data*/)
{
    // Back is ignored during a slide, so it cannot run the script on a screen that is still
    // arriving or already leaving.
    if (m_transition != kMenuShown)
        return nullptr;
    if (messageId != MessageServer::Instance()->GetMessageId("menu back"))
        return nullptr;
    RunRootScript("OnBack");
    Feedback("cancel");
    return nullptr;
}

int Menu::RunScript(MenuItem* item, const char* script, MenuCommand* out)
{
    if (script == nullptr || *script == '\0')
        return 0;
    Tokenizer commands(script, ";");
    if (commands.Count() == 0)
        return 0;
    if (m_listener == nullptr)
    {
        DebugError("Menu::RunScript: no listener for <%s>\n", script);
        return 0;
    }

    MessageServer* server = MessageServer::Instance();
    int result = 0;
    while (commands.Remaining() > 0)
    {
        const std::string command = commands.NextString();
        const size_t space = command.find(' ');
        // The name ends at the first space and the rest is the argument, further spaces included:
        // "SetMenu Main Options" sends "SetMenu" with "Main Options". Without a space the whole
        // command is the name.
        const std::string name = command.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : command.substr(space + 1);

        MenuCommand record;
        record.item = item;
        record.argument = argument.c_str();
        // The listener must not destroy this menu while it handles the message, because the loop
        // and the callers go on using it. SaveGameMenu just notes the wanted screen and switches
        // in its own Update.
        const void* answer = server->SendMessageTo(m_listener, server->GetMessageId(name.c_str()), &record);
        // The answer is a number carried in a pointer, so null reads as 0.
        record.result = static_cast<int>(reinterpret_cast<intptr_t>(answer));
        result = record.result;
        if (out != nullptr)
        {
            *out = record;
            // The local argument dies at the end of this pass, so the caller gets a pointer to a
            // kept copy. It holds until the next command run with an out record.
            m_lastArgument = argument;
            out->argument = m_lastArgument.c_str();
        }
        // A negative answer cancels the remaining commands and becomes the result of the script.
        if (result < 0)
            break;
    }
    return result;
}

void Menu::AddItem(MenuItem* item)
{
    if (item != nullptr)
        m_items.emplace_back(item);
}

void Menu::RemoveItem(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [name](const std::unique_ptr<MenuItem>& item) { return item->GetName() == name; });
    // Destroys the first item of that name and leaves later ones. Pointers to it become invalid,
    // and so do loops running over the list, so this must not be called from an item's Update or
    // Render.
    if (found != m_items.end())
        m_items.erase(found);
}

bool Menu::HasItem(const char* name, int n) const
{
    if (name == nullptr)
        return false;
    for (const std::unique_ptr<MenuItem>& item : m_items)
    {
        // n drops only on a matching name, so 0 means the first match and 1 the second. A negative
        // n finds nothing.
        if (item->GetName() == name && n-- == 0)
            return true;
    }
    return false;
}

MenuItem* Menu::GetItem(const char* name, int n) const
{
    if (name != nullptr)
    {
        for (const std::unique_ptr<MenuItem>& item : m_items)
        {
            if (item->GetName() == name && n-- == 0)
                return item.get();
        }
    }
    // A miss is reported here, so HasItem is the one to use when the item may be absent.
    DebugAlert("Menu::GetItem not found (%s)\n", name != nullptr ? name : "");
    return nullptr;
}

MenuItem* Menu::GetItemAt(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

int Menu::CurrentIndex() const
{
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        if (m_items[i]->IsSelected())
            return static_cast<int>(i);
    }
    // With nothing selected the first item counts as current. An empty list gives 0 as well, so
    // callers must check for that before indexing.
    return 0;
}

MenuItem* Menu::GetCurrentItem() const
{
    return m_items.empty() ? nullptr : m_items[static_cast<size_t>(CurrentIndex())].get();
}

const std::string& Menu::GetCurrentName() const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    const MenuItem* item = GetCurrentItem();
    return item != nullptr ? item->GetName() : kNone;
}

void Menu::SetOffset(float x, float y)
{
    m_offset[0] = x;
    m_offset[1] = y;
}

void Menu::GetOffset(float& x, float& y) const
{
    x = m_offset[0];
    y = m_offset[1];
}

void Menu::SetScale(float x, float y)
{
    m_scale[0] = x;
    m_scale[1] = y;
}

void Menu::ScalePoint(float& x, float& y) const
{
    // Scales in place, so a second call scales again. With the 1.6 and 1.2 that SaveGameMenu sets
    // for a 1280 x 720 camera, (400, 300) becomes (640, 360).
    x *= m_scale[0];
    y *= m_scale[1];
}

void Menu::ScalePoint(float point[2]) const
{
    ScalePoint(point[0], point[1]);
}

void Menu::ScaleRect(Rect& rect) const
{
    rect.x *= m_scale[0];
    rect.width *= m_scale[0];
    rect.y *= m_scale[1];
    rect.height *= m_scale[1];
}

void* Menu::SendToItem(const char* name, int messageId, void* data)
{
    MenuItem* item = GetItem(name, 0);
    return item != nullptr ? MessageServer::Instance()->SendMessageTo(item, messageId, data) : nullptr;
}

void Menu::Select(const char* name)
{
    // Clearing them all first keeps two items from being selected together. A null or unknown name
    // therefore leaves none selected.
    for (const std::unique_ptr<MenuItem>& item : m_items)
        item->Deselect();
    if (name == nullptr)
        return;
    if (MenuItem* item = GetItem(name, 0))
        item->Select();
}

void Menu::MoveSelection(int step)
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    const int current = CurrentIndex();
    int index = current;
    do
    {
        // Adding count keeps the index from going negative: from item 0 of 5, step -1 gives 4.
        // Steps other than 1 and -1 could pass over items.
        index = (index + step + count) % count;
        // A full turn found no other selectable item, so the selection stays and no cue is given.
        // Without this test the loop might not end.
        if (index == current)
            return;
    } while (!m_items[static_cast<size_t>(index)]->IsSelectable());
    for (const std::unique_ptr<MenuItem>& item : m_items)
        item->Deselect();
    m_items[static_cast<size_t>(index)]->Select();
    Feedback("toggle");
}

void Menu::SelectPrevious()
{
    MoveSelection(-1);
}

void Menu::SelectNext()
{
    MoveSelection(1);
}

void Menu::Transition(int state)
{
    switch (state)
    {
    case kMenuFadingIn:
        for (const std::unique_ptr<MenuItem>& item : m_items)
            item->SetFadeState(kMenuFadeWaitIn);
        for (const std::unique_ptr<MenuItem>& item : m_items)
        {
            const Rect bounds = item->GetBounds();
            // Bounds at (0, 0) wait 0.2 and at (800, 0) not at all, while (0, 600) comes to 0.5
            // and is cut to 0.3.
            item->SetFadeDelay(ClampDelay(kFadeInBaseDelay - kFadeDelayPerX * bounds.x + kFadeDelayPerY * bounds.y));
        }
        break;
    case kMenuFadingOut:
        for (const std::unique_ptr<MenuItem>& item : m_items)
            item->SetFadeState(kMenuFadeWaitOut);
        for (const std::unique_ptr<MenuItem>& item : m_items)
        {
            const Rect bounds = item->GetBounds();
            // Without the base delay and with x added, the sweep out begins at the top left: (0,
            // 0) leaves at once, (800, 0) after 0.2.
            item->SetFadeDelay(ClampDelay(kFadeDelayPerX * bounds.x + kFadeDelayPerY * bounds.y));
        }
        break;
    case kMenuShown:
        for (const std::unique_ptr<MenuItem>& item : m_items)
            item->SetFadeState(kMenuFadeStill);
        break;
    // Hiding needs no work on the items, because Render draws nothing in that state.
    default:
        break;
    }
    m_transition = state;
}

std::string Menu::ExpandText(const std::string& text) const
{
    std::string s = text;
    int expansions = 0;
    size_t p = s.find('%');
    while (p != std::string::npos)
    {
        // Inserted text is searched again, so a text that contains its own placeholder would never
        // stop expanding.
        if (expansions >= kMaxExpansions)
        {
            DebugWarning("Menu::ExpandText: <%s> keeps expanding, stopped\n", text.c_str());
            break;
        }
        int number = 0;
        // The result is 1 even without a closing percent sign, since the number has been read by
        // then. The token built below is then not found at this place.
        if (std::sscanf(s.c_str() + p, "%%%d%%", &number) == 1)
        {
            char token[32];
            std::snprintf(token, sizeof(token), "%%%d%%", number);
            if (String::Replace(s, token, TextManager::Instance()->GetText(number, 0)) >= 0)
            {
                ++expansions;
                // Resumes at the same position, not after the inserted text, so placeholders
                // inside that text are expanded too.
                p = s.find('%', p);
            }
            else
                p = s.find('%', p + 1);
            continue;
        }
        const size_t q = s.find('%', p + 1);
        if (q == std::string::npos)
            break;
        // The key includes both percent signs. In "50% of %NAME%" the first try is "% of %"; when
        // that is unknown, the search moves to the second sign, which then opens "%NAME%".
        const auto variable = m_stringVariables.find(s.substr(p, q - p + 1));
        if (variable != m_stringVariables.end() && String::Replace(s, variable->first, variable->second) >= 0)
        {
            ++expansions;
            p = s.find('%', p);
        }
        else
            p = s.find('%', p + 1);
    }
    return s;
}

void Menu::Feedback(const char* /*cue*/)
{
}

void Menu::SetIntVariable(const char* name, int* storage)
{
    // Keeps the pointer and not the number, so the storage must outlive its use through this menu.
    if (name != nullptr)
        m_intVariables[name] = storage;
}

int* Menu::GetIntVariable(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_intVariables.find(name);
    // A name registered with null storage looks the same to the caller as an unknown one.
    return found != m_intVariables.end() ? found->second : nullptr;
}

void Menu::SetStringVariable(const char* key, const char* value)
{
    // ExpandText looks keys up with their percent signs, so pass "%NAME%" and not "NAME". A null
    // value is kept as empty text, which makes the placeholder vanish.
    if (key != nullptr)
        m_stringVariables[key] = value != nullptr ? value : "";
}
