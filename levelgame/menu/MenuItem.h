#pragma once

#include "core/Factory.h"
#include "core/MessageListener.h"
#include "core/Rect.h"

#include <string>

class Menu;
class XmlNode;

// How an item slides while its screen fades in and out.
enum MenuFadeMode : int
{
    kMenuFadeNone = 0,
    // "scroll right": in from the left.
    kMenuFadeFromLeft = 1,
    // "scroll left": in from the right.
    kMenuFadeFromRight = 2,
};

enum MenuFadeState : int
{
    kMenuFadeWaitIn = 0,
    kMenuFadeSlideIn = 1,
    kMenuFadeShown = 2,
    kMenuFadeWaitOut = 3,
    kMenuFadeSlideOut = 4,
    kMenuFadeGone = 5,
    // Settled: the only state in which buttons answer input.
    kMenuFadeStill = 6,
};

// The base of every item kind of a menu screen: name, XML element, owning
// screen, the enabled, visible, selected and highlight flags, the item's
// "OnUpdate" script, and the fade machine that slides it in and out after a
// delay that the screen's transition hands out.
class MenuItem : public MessageListener
{
public:
    // Virtual-screen units an item starts from its place when it slides.
    static constexpr float kFadeDistance = 1000.0f;
    static constexpr float kDefaultFadeSpeed = 3.0f;

    MenuItem() = default;
    ~MenuItem() override = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // Answers the menu input messages ("menu up", "menu select", ...).
    void* HandleMessage(int messageId, void* data) override = 0;
    // Runs the item's update script; each kind also advances its fade.
    virtual void Update(float seconds);
    // Reads the item's element; every kind starts with ReadCommonAttributes.
    virtual void Create(XmlNode* element) = 0;
    virtual XmlNode* GetNode() const { return m_element; }
    virtual void Render() {}
    virtual void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    // Set before Create.
    virtual void SetMenu(Menu* menu) { m_menu = menu; }
    virtual const std::string& GetName() const { return m_name; }
    // In the units the item last drew in (pixels once it has been drawn).
    virtual Rect GetBounds() const = 0;
    virtual void SetFadeMode(int mode) { m_fadeMode = mode; }
    virtual void Enable() { m_enabled = true; }
    virtual void Disable() { m_enabled = false; }
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void Show() { m_visible = true; }
    virtual void Hide() { m_visible = false; }
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetHighlight(bool highlight) { m_highlight = highlight; }
    virtual void Select() { m_selected = true; }
    virtual void Deselect() { m_selected = false; }
    virtual bool IsSelected() const { return m_selected; }
    // Whether selection moves stop here; only the kinds that take input say
    // yes.
    virtual bool IsSelectable() const { return false; }
    virtual void SetFadeState(int state) { m_fadeState = state; }
    virtual int GetFadeState() const { return m_fadeState; }
    virtual float GetTargetLOffsetX() const { return m_targetLOffset[0]; }
    virtual float GetTargetLOffsetY() const { return m_targetLOffset[1]; }
    virtual float GetTargetROffsetX() const { return m_targetROffset[0]; }
    virtual float GetTargetROffsetY() const { return m_targetROffset[1]; }
    // Progress starts full for a slide out and empty for a slide in, so
    // call it after SetFadeState.
    virtual void SetFadeDelay(float seconds);
    virtual void UpdateFade(float seconds);
    // Virtual-screen units to add to the item's x before scaling.
    virtual float GetFadeOffset() const;
    // The text the item shows, for the kinds that have one.
    virtual std::string GetText() const { return std::string(); }

    Menu* GetMenu() const { return m_menu; }
    int GetFadeMode() const { return m_fadeMode; }
    float GetFadeDelay() const { return m_delay; }
    float GetFadeProgress() const { return m_progress; }
    bool IsHighlighted() const { return m_highlight; }
    const std::string& GetUpdateScript() const { return m_updateScript; }

    // The fade mode named in a screen file, or -1 for any other text.
    static int FadeModeFromName(const std::string& name);
    // Scans the attribute as "%f,%f" into x and y, each written only when
    // it was read; returns how many were read (0 when absent).
    static int ReadFloatPair(const XmlNode* element, const char* attribute, float& x, float& y);

protected:
    // "name", "fademode", "targetLOffset", "targetROffset", "OnUpdate".
    void ReadCommonAttributes(XmlNode* element);
    // Runs the script of the element's attribute with this item; 0 when the
    // item has no screen or the attribute is absent.
    int RunHandler(const char* attribute);

    Menu* m_menu = nullptr;
    std::string m_name;
    // Owned by the screen's kept XML trees.
    XmlNode* m_element = nullptr;
    std::string m_updateScript;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_selected = false;
    bool m_highlight = false;
    int m_fadeMode = kMenuFadeFromLeft;
    int m_fadeState = kMenuFadeStill;
    float m_delay = 0.0f;
    // 0 fully out, 1 fully in.
    float m_progress = 0.0f;
    float m_speed = kDefaultFadeSpeed;
    float m_targetLOffset[2] = {0.0f, 0.0f};
    float m_targetROffset[2] = {0.0f, 0.0f};
};

// The item kinds by class name ("Menu" + the element's tag), filled by
// PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, Class).
Factory<MenuItem>& MenuElementRegistry();
