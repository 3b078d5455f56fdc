#pragma once

#include "framework/NDSIntRect.h"
#include "pet/GameData.h"
#include "states/AgilityState.h"
#include "states/base/ParallaxState.h"

#include <array>
#include <memory>

class Button;
class PcMenuBar;
class TextureSprite;

// The editor of the pet's own course: agility obstacles for a dog, barrels
// for a cat. The player scrolls along the course with two arrows or the
// arrow keys, places the obstacle picked in the side palette at a fixed
// cursor and deletes the one under it. A pulsing frame shows whether the
// cursor is on an obstacle, on a free spot or on a blocked one. The course
// goes into the career when the editor is left, and the agility and leap
// games run it from then on.
class EditorState : public ParallaxState
{
public:
    enum CursorResult
    {
        kOnObstacle = 0,
        kFree = 1,
        kBlocked = 2,
    };

    enum Corner
    {
        kTopLeft = 0,
        kTopRight = 1,
        kBottomRight = 2,
        kBottomLeft = 3,
        kCornerCount = 4,
    };

    static constexpr const char* kLayerFile = "<PP>\\Parallax\\Parallax.xml";
    static constexpr const char* kDogIcons = "<PP>\\Editor\\EditorIcons.tga";
    static constexpr const char* kCatIcons = "<PP>\\Editor\\EditorIconsCat.tga";
    static constexpr const char* kArrowsPicture = "<PP>\\Editor\\editor_arrows.tga";
    static constexpr const char* kFramePicture = "<PP>\\Editor\\gui.tga";
    static constexpr const char* kDeletePicture = "<PP>\\HUD\\deleteButton.tga";
    static constexpr const char* kBarrelPicture = "<PP>\\Leap\\barrel.tga";

    static constexpr int kCourseCapacity = GameData::kCourseCapacity;
    static constexpr int kMaxObstacles = GameData::kMaxCourseObstacles;
    static constexpr int kPaletteDepth = 4;
    static constexpr int kDogEntries = 4;
    static constexpr int kCatEntries = 1;
    static constexpr float kMaxSpeed = 160.0f;
    static constexpr float kAcceleration = 120.0f;
    static constexpr float kSpeedDecay = 0.95f;
    static constexpr float kFramesPerSecond = 30.0f;
    // The cursor's place on the screen.
    static constexpr int kCursorX = 588;
    static constexpr int kCursorSize = 200;
    static constexpr int kFrameBottom = 740;
    static constexpr int kFramePadding = 80;
    static constexpr int kFrameInset = 12;
    static constexpr int kFrameDepth = 5;
    static constexpr int kFillDepth = 8191;
    static constexpr int kFillAlpha = 99;
    static constexpr float kPulseDegreesPerSecond = 659.1796875f;
    // A cat's barrel must follow the one before within this reach.
    static constexpr int kCatReach = 512;
    static constexpr int kDogTail = 1200;
    static constexpr int kCatTail = 164;
    static constexpr int kLongestDogObstacle = 1040;
    static constexpr int kArrowDepth = 4;
    static constexpr int kArrowY = 520;
    static constexpr int kLeftArrowX = 280;
    static constexpr int kRightArrowX = 820;
    static constexpr int kDeleteX = 620;
    static constexpr int kDeleteY = 392;
    static constexpr int kDeleteDepth = 10;
    static constexpr int kBarrelY = 708;
    static constexpr int kBarrelDepth = 8000;
    static constexpr int kBarrelAnchorX = 84;
    static constexpr int kBarrelAnchorY = 256;

    // The course's layout for one kind of pet.
    struct Layout
    {
        int offset;
        int gap;
        int drawShift;
    };
    static constexpr Layout kDogLayout = {1600, 1400, -40};
    static constexpr Layout kCatLayout = {0, 128, -76};

    EditorState();
    ~EditorState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "EditorState"; }
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // Obstacle sizes in course units; for a cat every type is a barrel.
    static int ObstacleWidth(bool dog, int type);
    static int ObstacleHeight(bool dog, int type);

    // The course from the career, its end, the cursor at the view's place
    // for the first type and the frame around it.
    void FetchCourse();
    // Tests the cursor at the scroll position (truncated) for an obstacle
    // of the type, setting the result and the index.
    void TestCursor(int scroll, int type);
    // At the insertion index, when there is room.
    bool InsertObstacle(int type);
    bool DeleteObstacle(int index);

    float GetSpeed() const { return m_speed; }
    int GetCursorResult() const { return m_cursorResult; }
    int GetCursorIndex() const { return m_cursorIndex; }
    int GetCourseEnd() const { return m_courseEnd; }
    int GetCount() const { return m_count; }
    const CourseObstacle& GetObstacle(int index) const { return m_course[static_cast<size_t>(index)]; }
    const Layout& GetLayout() const { return m_layout; }
    float GetPulseAngle() const { return m_pulseAngle; }
    bool IsDog() const { return m_dog; }
    PcMenuBar* GetPalette() const { return m_palette.get(); }
    Button* GetDeleteButton() const { return m_deleteButton.get(); }
    TextureSprite* GetArrow(int index) const { return index == 0 ? m_leftArrow.get() : m_rightArrow.get(); }
    TextureSprite* GetCorner(int corner) const { return m_corners[static_cast<size_t>(corner)].get(); }
    // The fill's rectangle inside the frame.
    NDSIntRect GetFillRect() const;
    int GetPaletteType() const;

private:
    void CreateParts();
    void Scroll(float seconds);
    void UpdateCourseEnd();
    void PlaceFrame();
    void UpdateDeleteButton();
    void RenderObstacles();

    float m_speed = 0.0f;
    int m_cursorResult = kFree;
    int m_cursorIndex = -1;
    Layout m_layout = kDogLayout;
    float m_pulseAngle = 0.0f;
    bool m_dog = true;
    int m_courseEnd = 0;
    std::unique_ptr<PcMenuBar> m_palette;
    std::unique_ptr<TextureSprite> m_leftArrow;
    std::unique_ptr<TextureSprite> m_rightArrow;
    std::array<std::unique_ptr<TextureSprite>, kCornerCount> m_corners;
    std::unique_ptr<Button> m_deleteButton;
    AgilityState::ObstacleSprites m_obstacleSprites;
    // A cat's one barrel sprite stands in every entry.
    std::unique_ptr<TextureSprite> m_barrelSprite;
    // The frame's left, top, right and bottom edges on the screen.
    std::array<int, 4> m_frameEdges = {};
    std::array<CourseObstacle, kCourseCapacity> m_course = {};
    int m_count = 0;
};
