#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>
#include <string>

class NDSHud;
class NDSMessageBox;
class PcMenuBar;

// A developer screen for trying out the HUD elements over the house
// background: Up slides the info box one height further with a long text,
// Down hides it, Left shows or hides a message box, Right reads every HUD
// layout file again so an edited layout shows without a restart, and the
// stylus held on the command gauge charges it.
class TestState : public BaseState
{
public:
    // The house's own picture, which the care screens draw too (the texture
    // manager takes one ".tga" off the name).
    static constexpr const char* kBackground = "<PP>\\shared\\house_background.tga.tga";
    static constexpr const char* kMenuIcons = "<PP>\\MiniGameMenu\\MenuIcons.tga";
    static constexpr const char* kTestPetName = "Tester";
    static constexpr int kEntryCount = 7;
    static constexpr int kMenuDepth = 3;
    static constexpr int kHudDepth = 4;
    static constexpr const char* kInfoTitle = "Title Test";
    static constexpr const char* kInfoBody = "Body Test";
    static constexpr const char* kInfoBodyRepeat = " bla";
    static constexpr int kInfoBodyRepeats = 66;
    static constexpr const char* kBoxTitle = "Title";
    static constexpr const char* kBoxBody = "Body bla bla bla bla bla bla bla bla bla ";

    static const char* const kEntryKeys[kEntryCount];

    TestState();
    ~TestState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "TestState"; }

    // The info box's long test text.
    static std::string InfoText();

    PcMenuBar* GetTestMenu() const { return m_testMenu.get(); }
    NDSHud* GetCommandHud() const { return m_commandHud.get(); }
    NDSMessageBox* GetTestMessageBox() const { return m_testBox.get(); }
    const BackgroundImage& GetBackground() const { return m_background; }

private:
    void SlideInfoBox();
    void ReloadLayouts();
    void UpdateCommandHud(float seconds);

    BackgroundImage m_background;
    std::unique_ptr<NDSMessageBox> m_testBox;
    std::unique_ptr<PcMenuBar> m_testMenu;
    std::unique_ptr<NDSHud> m_commandHud;
};
