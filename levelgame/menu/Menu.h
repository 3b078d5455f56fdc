#pragma once

#include "core/MessageListener.h"
#include "core/Rect.h"
#include "levelgame/menu/MenuCommand.h"
#include "levelgame/menu/MenuItem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XmlNode;

// A screen's transition, driven by its owner and completed by Update.
enum MenuTransition : int
{
    kMenuFadingIn = 0,
    kMenuFadingOut = 1,
    kMenuShown = 2,
    kMenuHidden = 3,
};

// One screen of the data-driven menus: the items built from its XML file, in
// the order that is also the update, drawing and selection order; the
// transition that slides them in and out; named integer variables (bound to
// the owner's storage) and string variables for text expansion; and the
// screen's own scripts, whose commands go to the listener the owner sets.
// Coordinates in screen files are units of an 800 x 600 virtual screen; the
// owner sets the scale to its camera before each render.
class Menu : public MessageListener
{
public:
    // Folder of the screen files and of the macro files.
    static constexpr const char* kScreenFolder = "<CP>\\Menu\\Screens\\";
    // Macros that use macros deeper than this are taken for a loop and not
    // built.
    static constexpr int kMaxMacroDepth = 16;
    // A screen builds at most this many macros in all: a macro that uses
    // itself twice would otherwise double the work at every level of depth.
    // Far more than any screen uses, so a screen built of many macros is
    // never cut short.
    static constexpr int kMaxMacros = 1024;
    // A text whose expansion keeps producing tokens stops after this many
    // replacements.
    static constexpr int kMaxExpansions = 256;

    // Out of line: the screen's XML trees are held by a type only declared here.
    Menu();
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // "menu back" while shown runs the screen's "OnBack"; always null.
    void* HandleMessage(int messageId, void* data) override;
    // Builds the items of element's children. keep: the screen takes the
    // tree (the element must be a root it may delete). include: a macro's
    // children, which do not run the screen's "OnLoad".
    virtual bool Load(XmlNode* element, bool keep, bool include);
    // Reads the screen file kScreenFolder + name + ".xml" and loads it as the
    // screen's root (its "OnLoad" runs). A file that cannot be opened or
    // holds no element is logged under the owner's name ("PWMenu", ...) and
    // leaves the screen empty: false.
    bool LoadScreen(const std::string& name, const char* owner);
    // Deletes every item and then every kept tree.
    virtual void DestroyAll();
    virtual void Update(float seconds);
    virtual void Render();
    virtual void SetListener(MessageListener* listener) { m_listener = listener; }
    // Sends each command of the script to the listener; the result of the
    // last command sent (0 when none), copied with its record into out
    // (whose argument stays valid until the next script runs).
    virtual int RunScript(MenuItem* item, const char* script, MenuCommand* out);
    // The screen owns the item from now on.
    virtual void AddItem(MenuItem* item);
    virtual void RemoveItem(const char* name);
    virtual bool HasItem(const char* name, int n) const;
    // The n-th item of that name; a missing one raises an alert.
    virtual MenuItem* GetItem(const char* name, int n) const;
    // The first selected item, else the first item; null without items.
    virtual MenuItem* GetCurrentItem() const;
    virtual const std::string& GetCurrentName() const;
    virtual void SetOffset(float x, float y);
    virtual void GetOffset(float& x, float& y) const;
    virtual void SetScale(float x, float y);
    virtual void ScalePoint(float& x, float& y) const;
    virtual void ScalePoint(float point[2]) const;
    virtual void ScaleRect(Rect& rect) const;
    virtual void* SendToItem(const char* name, int messageId, void* data);
    // Deselects all, then selects the named item (none for null).
    virtual void Select(const char* name);
    virtual void SelectPrevious();
    virtual void SelectNext();
    virtual void Transition(int state);
    virtual int GetTransitionState() const { return m_transition; }
    // Replaces "%n%" by text n of the language table and "%key%" by the
    // string variable of that key.
    virtual std::string ExpandText(const std::string& text) const;
    // The sound hook of the cues "select", "toggle" and "cancel"; silent here.
    virtual void Feedback(const char* cue);

    void SetIntVariable(const char* name, int* storage);
    int* GetIntVariable(const char* name) const;
    // key with its percent signs, as texts write it ("%player%").
    void SetStringVariable(const char* key, const char* value);

    MessageListener* GetListener() const { return m_listener; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    MenuItem* GetItemAt(int index) const;
    float GetScaleX() const { return m_scale[0]; }
    float GetScaleY() const { return m_scale[1]; }
    // The screen's root element; null when it has none (file missing).
    XmlNode* GetRoot() const { return m_roots.empty() ? nullptr : m_roots.front().get(); }

private:
    // Runs the named script attribute of the screen's root with no item.
    void RunRootScript(const char* attribute);
    void LoadMacro(const XmlNode& element);
    int CurrentIndex() const;
    void MoveSelection(int step);

    std::vector<std::unique_ptr<MenuItem>> m_items;
    std::map<std::string, std::string> m_stringVariables;
    // Not owned: the owner keeps the integers.
    std::map<std::string, int*> m_intVariables;
    int m_transition = kMenuFadingIn;
    float m_offset[2] = {0.0f, 0.0f};
    float m_scale[2] = {1.0f, 1.0f};
    // The screen's root first, then the macro roots; items point into them.
    std::vector<std::unique_ptr<XmlNode>> m_roots;
    MessageListener* m_listener = nullptr;
    int m_macroDepth = 0;
    // Macro files built into this screen, and whether the limit was told.
    int m_macroCount = 0;
    bool m_macroLimitLogged = false;
    // The argument of the command being sent, or of the last one sent.
    std::string m_lastArgument;
};
