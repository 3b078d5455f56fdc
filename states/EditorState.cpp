/*
 * Lets the player build an obstacle course by scrolling it under a cursor that keeps its place on
 * the screen. On entry the stored course is copied into m_course, and on exit it goes back to
 * GameData if it is long enough. Each update scrolls the view, tests which obstacle or gap the
 * cursor stands at, and fits the frame and the delete button to the result. Messages from the
 * palette and the delete button then insert or remove an obstacle at the tested index. All this
 * relies on the first m_count entries of m_course being sorted by position.
 */
#include "states/EditorState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "states/base/InfoBox.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameStateRegistry, GameState, EditorState)

namespace editorstate
{
// Widths by obstacle type, measured from an obstacle's position, which is its left edge.
constexpr int kDogWidths[AgilityState::kObstacleTypeCount] = {100, 440, 600, 1040};
constexpr int kDogHeights[AgilityState::kObstacleTypeCount] = {200, 240, 260, 200};
constexpr int kBarrelWidth = 160;
constexpr int kBarrelHeight = 300;

struct CornerCut
{
    // x and y are where the corner's strip of frames begins in the picture; the anchor is the
    // point within one frame that is put at the sprite's position.
    int x, y;
    int anchorX, anchorY;
};

// Three 64 x 64 frames each (on, free, blocked), anchored at the corner
// they mark.
constexpr CornerCut kCornerCuts[EditorState::kCornerCount] = {
    {0, 0, 0, 0}, {192, 0, 64, 0}, {192, 64, 64, 64}, {0, 64, 0, 64}};
constexpr int kCornerFrames = 3;
constexpr int kCornerSize = 64;
constexpr int kArrowFrames = 2;
constexpr int kArrowFrameWidth = 16;
constexpr int kArrowHeight = 64;
constexpr int kDeleteFrames = 2;
constexpr int kDeleteFrameSize = 64;
// The button turns about its middle; its round face fills a little less
// than the frame.
constexpr int kDeleteAnchor = 32;
constexpr int kDeleteHitWidth = 52;
constexpr int kDeleteHitHeight = 53;

Texture* EditorPicture(const char* path)
{
    Texture* texture = TextureManager::Instance()->GetTexture(path, nullptr, false);
    // A failed load is logged and the null is still returned, so callers have to allow for a
    // sprite without a texture.
    if (texture == nullptr)
        DebugError("EditorState: %s cannot be read\n", path);
    return texture;
}

int EditorTruncate(float value)
{
    // Cuts toward zero: 7.9 gives 7 and -7.9 gives -7.
    return static_cast<int>(std::trunc(value));
}
}

EditorState::EditorState() : ParallaxState(kLayerFile)
{
}

EditorState::~EditorState() = default;

// A cat's course holds nothing but barrels, so the type is ignored there. For a dog, a type
// outside the table falls back to entry 0, a width of 100, instead of reading past the array.
int EditorState::ObstacleWidth(bool dog, int type)
{
    if (!dog)
        return editorstate::kBarrelWidth;
    return editorstate::kDogWidths[type >= 0 && type < AgilityState::kObstacleTypeCount ? type : 0];
}

int EditorState::ObstacleHeight(bool dog, int type)
{
    if (!dog)
        return editorstate::kBarrelHeight;
    return editorstate::kDogHeights[type >= 0 && type < AgilityState::kObstacleTypeCount ? type : 0];
}

void EditorState::InitState()
{
    ParallaxState::InitState();
    HideHud(kHudAll);
    ShowHud(kHudInfoBox);
    // CreateParts chooses icons and sprites by m_dog, and FetchCourse tests the cursor with the
    // offset and gap of m_layout, so both must be set before those calls.
    m_dog = GameData::Instance()->IsDog();
    CreateParts();
    m_layout = m_dog ? kDogLayout : kCatLayout;

    FetchCourse();
    m_loaded = true;
}

void EditorState::FetchCourse()
{
    int count = 0;
    const std::unique_ptr<CourseObstacle[]> course = GameData::Instance()->GetCourse(&count);
    // The clamp bounds the copy below to kMaxObstacles entries; the slots after the copied ones
    // keep the default obstacle.
    m_count = std::clamp(count, 0, kMaxObstacles);
    m_course.fill(CourseObstacle{});
    std::copy(course.get(), course.get() + m_count, m_course.begin());
    for (int i = 0; i < m_count; ++i)
    {
        CourseObstacle& obstacle = m_course[static_cast<size_t>(i)];
        // Widths and sprites are looked up by type, so odd stored types are put right here, before
        // the first cursor test uses them.
        if (!m_dog)
            obstacle.type = 0;
        else if (obstacle.type < 0 || obstacle.type >= AgilityState::kObstacleTypeCount)
        {
            DebugError("EditorState: obstacle %d has the type %d; it is taken as a hurdle\n", i, obstacle.type);
            obstacle.type = AgilityState::kHurdle;
        }
    }
    UpdateCourseEnd();
    TestCursor(editorstate::EditorTruncate(GetView().GetScrollPos()), 0);
    PlaceFrame();
}

void EditorState::CreateParts()
{
    m_palette = std::make_unique<PcMenuBar>(m_dog ? kDogIcons : kCatIcons, m_dog ? kDogEntries : kCatEntries, nullptr,
                                            kPaletteDepth, true);
    m_palette->RegisterListener(this);

    // Both arrows are cut from one texture, the left from the upper row and the right from the
    // lower, so only the left one is marked as its owner, and only if the texture was loaded.
    Texture* arrows = editorstate::EditorPicture(kArrowsPicture);
    m_leftArrow = std::make_unique<TextureSprite>(arrows, NDSIntRect(0, 0, editorstate::kArrowFrames * editorstate::kArrowFrameWidth,
                                                             editorstate::kArrowHeight),
                                                  editorstate::kArrowFrames, editorstate::kArrowFrameWidth,
                                                  editorstate::kArrowHeight);
    m_rightArrow = std::make_unique<TextureSprite>(arrows, NDSIntRect(0, editorstate::kArrowHeight,
                                                                      editorstate::kArrowFrames * editorstate::kArrowFrameWidth,
                                                                      editorstate::kArrowHeight),
                                                   editorstate::kArrowFrames, editorstate::kArrowFrameWidth,
                                                   editorstate::kArrowHeight);
    m_leftArrow->owns = arrows != nullptr;
    m_leftArrow->x = kLeftArrowX;
    m_rightArrow->x = kRightArrowX;
    for (TextureSprite* arrow : {m_leftArrow.get(), m_rightArrow.get()})
    {
        arrow->y = kArrowY;
        arrow->depth = kArrowDepth;
    }

    Texture* frame = editorstate::EditorPicture(kFramePicture);
    for (int i = 0; i < kCornerCount; ++i)
    {
        const editorstate::CornerCut& cut = editorstate::kCornerCuts[i];
        auto corner = std::make_unique<TextureSprite>(
            frame, NDSIntRect(cut.x, cut.y, editorstate::kCornerFrames * editorstate::kCornerSize, editorstate::kCornerSize),
            editorstate::kCornerFrames, editorstate::kCornerSize, editorstate::kCornerSize);
        // The anchor is the frame's outer corner, so PlaceFrame can set each sprite straight to an
        // edge crossing without allowing for its size.
        corner->SetAnchor(cut.anchorX, cut.anchorY, -1);
        corner->depth = kFrameDepth;
        m_corners[static_cast<size_t>(i)] = std::move(corner);
    }

    NDSImage* deleteImage = NDSImage::Create(kDeletePicture);
    auto deleteSprite = std::make_unique<ImageSprite>(
        deleteImage, NDSIntRect(0, 0, editorstate::kDeleteFrames * editorstate::kDeleteFrameSize,
                                editorstate::kDeleteFrameSize),
        editorstate::kDeleteFrames, editorstate::kDeleteFrameSize, editorstate::kDeleteFrameSize);
    deleteSprite->owns = true;
    deleteSprite->SetAnchor(editorstate::kDeleteAnchor, editorstate::kDeleteAnchor, -1);
    deleteSprite->x = kDeleteX;
    deleteSprite->y = kDeleteY;
    deleteSprite->depth = kDeleteDepth;
    // The button takes the sprite over from the unique_ptr; without the owner flag on the next
    // line nobody would be left to delete it.
    m_deleteButton = std::make_unique<Button>(deleteSprite.release(), editorstate::kDeleteFrames);
    m_deleteButton->SetOwnsSprite(true);
    m_deleteButton->SetHitRect(NDSIntRect(0, 0, editorstate::kDeleteHitWidth, editorstate::kDeleteHitHeight));
    // Stays off until UpdateDeleteButton finds an obstacle under the cursor that may be removed.
    m_deleteButton->SetEnabled(false);
    m_deleteButton->RegisterListener(this);

    if (m_dog)
    {
        // A dog's course needs a sprite for each obstacle type; a cat's needs a single barrel
        // sprite, which RenderObstacles moves from place to place.
        AgilityState::CreateObstacleSprites(m_obstacleSprites);
        return;
    }
    Texture* barrel = editorstate::EditorPicture(kBarrelPicture);
    m_barrelSprite = std::make_unique<TextureSprite>(barrel);
    m_barrelSprite->SetAnchor(kBarrelAnchorX, kBarrelAnchorY, -1);
    m_barrelSprite->owns = barrel != nullptr;
}

void EditorState::ExitState()
{
    ParallaxState::ExitState();
    // An empty course, or a cat's single barrel, is no course to run: the
    // one stored before stays.
    if (m_count >= (m_dog ? 1 : 2))
        GameData::Instance()->SetCourse(m_course.data(), m_count);
    m_palette.reset();
    // The right arrow goes before the left, which is marked as the owner of the texture they
    // share.
    m_rightArrow.reset();
    m_leftArrow.reset();
    m_deleteButton.reset();
    for (auto& corner : m_corners)
        corner.reset();
    AgilityState::DeleteObstacleSprites(m_obstacleSprites);
    m_barrelSprite.reset();
    // Cleared only now, because storing the course above still needs the count.
    m_count = 0;
}

int EditorState::GetPaletteType() const
{
    if (!m_dog || m_palette == nullptr)
        return 0;
    // The clamp turns a choice outside the palette, such as -1, into a valid type, so the result
    // can always index the obstacle tables.
    return std::clamp(m_palette->GetChosenEntry(), 0, kDogEntries - 1);
}

// The order matters: the cursor is tested against the view as just scrolled, the frame and the
// delete button follow that result, and only then are the palette and the button updated, as their
// messages act on it. When UpdateGameClock returns true, all of this is skipped for the frame.
void EditorState::UpdateState(float seconds)
{
    ParallaxState::UpdateState(seconds);
    if (UpdateGameClock(seconds, false))
        return;
    Scroll(seconds);
    TestCursor(editorstate::EditorTruncate(GetView().GetScrollPos()), GetPaletteType());
    PlaceFrame();
    UpdateDeleteButton();
    m_palette->Update(seconds);
    m_deleteButton->Update(seconds);
    SetMusic(kMusicMenu);
    m_pulseAngle += seconds * kPulseDegreesPerSecond;
    // One subtraction is enough as long as a single step turns less than a full circle.
    if (m_pulseAngle >= 360.0f)
        m_pulseAngle -= 360.0f;
}

void EditorState::Scroll(float seconds)
{
    const int stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    const bool held = Input::IsDown(NDSInputMapperPW::kTouching);
    const bool overLeft = m_leftArrow->HitTest(stylusX, stylusY);
    const bool overRight = m_rightArrow->HitTest(stylusX, stylusY);
    // An arrow lights up as soon as the stylus is over it, but it scrolls only while the stylus is
    // also held down.
    m_leftArrow->SetFrame(overLeft ? 1 : 0);
    m_rightArrow->SetFrame(overRight ? 1 : 0);
    const bool left = (overLeft && held) || Input::IsDown(NDSInputMapperPW::kLeft);
    const bool right = (overRight && held) || Input::IsDown(NDSInputMapperPW::kRight);

    const float scroll = GetView().GetScrollPos();
    // With right held at the end of the course, neither the speed nor the view is touched, even if
    // left is held too. Anywhere else left wins over right.
    if (right && scroll >= static_cast<float>(m_courseEnd))
        return;
    if (left)
        m_speed -= kAcceleration * seconds;
    else if (right)
        m_speed += kAcceleration * seconds;
    else
        m_speed *= kSpeedDecay;
    m_speed = std::clamp(m_speed, -kMaxSpeed, kMaxSpeed);
    // The speed is in course units per frame at kFramesPerSecond, so multiplying by both that rate
    // and the elapsed seconds gives the distance for this update. The clamp keeps the view between
    // the start and m_courseEnd.
    const int target =
        std::clamp(editorstate::EditorTruncate(scroll + seconds * m_speed * kFramesPerSecond), 0, m_courseEnd);
    UpdateScroll(seconds, static_cast<float>(target));
    // Ends the coasting at exactly zero rather than letting ever smaller speeds linger.
    if (std::fabs(m_speed) < 1.0f)
        m_speed = 0.0f;
}

// Must run after each change to the course, since Scroll stops at m_courseEnd. The last entry is
// taken as the furthest obstacle, which holds only while the course is sorted.
void EditorState::UpdateCourseEnd()
{
    int end = m_dog ? kDogTail : kCatTail;
    if (m_count > 0)
        end += m_course[static_cast<size_t>(m_count - 1)].position;
    if (m_dog)
        end = std::min(end, m_layout.offset + kCourseCapacity * (m_layout.gap + kLongestDogObstacle));
    // The view never stands beyond the end of the course.
    m_courseEnd = std::max(end, editorstate::EditorTruncate(GetView().GetScrollPos()));
}

// Decides whether the cursor is on an obstacle, at a free spot for one of the given type, or
// blocked. The index means the obstacle hit for kOnObstacle and the place to insert at for kFree;
// it is -1 for kBlocked, which is also what the early returns below leave.
void EditorState::TestCursor(int scroll, int type)
{
    const int cursor = m_layout.offset + scroll + kCursorX;
    // Ends as the number of obstacles that start left of the cursor, so i - 1 is the neighbour on
    // the left and i the one on the right.
    int i = 0;
    for (int j = 0; j < m_count; ++j)
        if (m_course[static_cast<size_t>(j)].position < cursor)
            i = j + 1;
    const int width = ObstacleWidth(m_dog, type);
    m_cursorResult = kBlocked;
    m_cursorIndex = -1;
    if (i > 0)
    {
        const CourseObstacle& previous = m_course[static_cast<size_t>(i - 1)];
        const int previousWidth = ObstacleWidth(m_dog, previous.type);
        const int distance = cursor - previous.position;
        if (distance < previousWidth)
        {
            m_cursorResult = kOnObstacle;
            m_cursorIndex = i - 1;
            return;
        }
        // A new obstacle is centred on the cursor, so half its width must fit besides the whole
        // previous one and the gap. For a dog, a type 0 after a type 1 needs a distance of at
        // least 50 + 440 plus the gap.
        if (distance < width / 2 + previousWidth + m_layout.gap)
            return;
        // A cat's next barrel must not stand too far off either: its left edge may lie at most
        // kCatReach beyond the right edge of the previous one.
        if (!m_dog && distance > previousWidth + width / 2 + kCatReach)
            return;
    }
    if (i < m_count)
    {
        const CourseObstacle& next = m_course[static_cast<size_t>(i)];
        if (next.position - cursor < width / 2 + m_layout.gap)
            return;
        if (i > 0 && next.position - m_course[static_cast<size_t>(i - 1)].position < width + m_layout.gap)
            return;
    }
    m_cursorResult = kFree;
    m_cursorIndex = i;
}

bool EditorState::InsertObstacle(int type)
{
    // Relies on TestCursor having run for this same type and scroll position; a result for a
    // narrower type would let a wide obstacle overlap its neighbours.
    if (m_cursorResult != kFree || m_count >= kMaxObstacles || m_cursorIndex < 0 || m_cursorIndex > m_count)
        return false;
    const int scroll = editorstate::EditorTruncate(GetView().GetScrollPos());
    const int k = m_cursorIndex;
    // Opens slot k by moving the later obstacles up one. The ranges overlap, so the copy runs from
    // the back; from the front it would overwrite entries not yet moved.
    std::copy_backward(m_course.begin() + k, m_course.begin() + m_count, m_course.begin() + m_count + 1);
    CourseObstacle& added = m_course[static_cast<size_t>(k)];
    // Turns the cursor, which marks the middle, into the left edge. With the cursor at course
    // position 1000, a type 1 of width 440 is stored at 780 and reaches to 1220.
    added.position = m_layout.offset + scroll + kCursorX - ObstacleWidth(m_dog, type) / 2;
    added.type = m_dog ? type : 0;
    ++m_count;
    UpdateCourseEnd();
    // The cursor now stands on the new obstacle; a second choice in the
    // same frame must not place another one on top of it.
    TestCursor(scroll, type);
    return true;
}

bool EditorState::DeleteObstacle(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    // Closes the hole by moving the later obstacles down one, which keeps the order; the slot
    // freed at the end is reset.
    std::copy(m_course.begin() + index + 1, m_course.begin() + m_count, m_course.begin() + index);
    --m_count;
    m_course[static_cast<size_t>(m_count)] = CourseObstacle{};
    UpdateCourseEnd();
    // The old result still points at the removed obstacle, so the index has to be worked out
    // afresh.
    TestCursor(editorstate::EditorTruncate(GetView().GetScrollPos()), GetPaletteType());
    return true;
}

// Puts a square of kCursorSize around the cursor, or a frame around the whole obstacle when the
// cursor is on one. TestCursor must have run since the course last changed for the index to fit.
void EditorState::PlaceFrame()
{
    int centreX = kCursorX;
    int width = kCursorSize;
    int height = kCursorSize;
    if (m_cursorResult == kOnObstacle && m_cursorIndex >= 0 && m_cursorIndex < m_count)
    {
        const CourseObstacle& obstacle = m_course[static_cast<size_t>(m_cursorIndex)];
        const int obstacleWidth = ObstacleWidth(m_dog, obstacle.type);
        // From course to screen: an obstacle of width 100 that starts at 300 once offset and
        // scroll are taken off gets its centre at 350.
        centreX = editorstate::EditorTruncate(static_cast<float>(obstacle.position - m_layout.offset) -
                                              GetView().GetScrollPos()) +
                  obstacleWidth / 2;
        width = obstacleWidth + kFramePadding;
        height = ObstacleHeight(m_dog, obstacle.type);
    }
    // Swings between -8 and 8, moving every edge outwards when positive and inwards when negative,
    // so the frame breathes about its centre.
    const float pulse = 4.0f * 2.0f * SinDeg(m_pulseAngle);
    m_frameEdges[0] = editorstate::EditorTruncate(static_cast<float>(centreX - width / 2) - pulse);
    m_frameEdges[1] = editorstate::EditorTruncate(static_cast<float>(kFrameBottom - height) - pulse);
    m_frameEdges[2] = editorstate::EditorTruncate(static_cast<float>(centreX + width / 2) + pulse);
    m_frameEdges[3] = editorstate::EditorTruncate(static_cast<float>(kFrameBottom) + pulse);
    // Clockwise from the top left, the same order as kCornerCuts; otherwise a sprite would show
    // the wrong corner.
    const int corners[kCornerCount][2] = {{m_frameEdges[0], m_frameEdges[1]},
                                          {m_frameEdges[2], m_frameEdges[1]},
                                          {m_frameEdges[2], m_frameEdges[3]},
                                          {m_frameEdges[0], m_frameEdges[3]}};
    for (int i = 0; i < kCornerCount; ++i)
    {
        TextureSprite* corner = m_corners[static_cast<size_t>(i)].get();
        if (corner == nullptr)
            continue;
        corner->x = corners[i][0];
        corner->y = corners[i][1];
        corner->depth = kFrameDepth;
        // The cursor result doubles as the frame number, so its values must keep the order of the
        // picture's frames: on, free, blocked.
        corner->SetFrame(m_cursorResult);
    }
}

NDSIntRect EditorState::GetFillRect() const
{
    const int left = m_frameEdges[0] + kFrameInset;
    const int top = m_frameEdges[1] + kFrameInset;
    const int right = m_frameEdges[2] - kFrameInset;
    const int bottom = m_frameEdges[3] - kFrameInset;
    // A frame smaller than its two insets gives an empty rectangle instead of a negative size.
    return NDSIntRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

void EditorState::UpdateDeleteButton()
{
    // A cat's row of barrels may only be shortened from its end, so every
    // barrel stays within reach of the one before.
    const bool enabled = m_cursorResult == kOnObstacle &&
                         (m_dog || (m_count > 0 && m_cursorIndex == m_count - 1));
    m_deleteButton->SetEnabled(enabled);
}

bool EditorState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (ParallaxState::OnMessage(sender, messageId, param))
        return true;
    if (m_palette != nullptr && sender == m_palette.get() && messageId == sender->GetMessageId("Selected"))
    {
        // The palette chooses its entry as it sends this, after the frame's
        // cursor test ran for the entry chosen before: a wider obstacle may
        // not fit where the narrower one did, so the spot is tested again
        // for the obstacle actually placed.
        TestCursor(editorstate::EditorTruncate(GetView().GetScrollPos()), GetPaletteType());
        if (m_cursorResult == kFree && m_count < kMaxObstacles)
            InsertObstacle(GetPaletteType());
        // The message counts as handled even when nothing could be placed.
        return true;
    }
    if (m_deleteButton != nullptr && sender == m_deleteButton.get() && messageId == sender->GetMessageId("Clicked"))
    {
        // Checked again because the button was enabled before the palette's update, which may have
        // inserted an obstacle in the same frame and changed the cursor result.
        if (m_cursorResult == kOnObstacle && (m_dog || m_cursorIndex == m_count - 1))
            DeleteObstacle(m_cursorIndex);
        return true;
    }
    return false;
}

// The parts are used without null checks, so this and UpdateState may only run between InitState
// and ExitState.
void EditorState::RenderState()
{
    ParallaxState::RenderState();
    RenderBackLayers();
    GraphicsManager::Instance()->DrawRect(GetFillRect(), kFillDepth, Color(255, 255, 255, kFillAlpha));
    RenderObstacles();
    RenderFrontLayer();
    for (auto& corner : m_corners)
        if (corner != nullptr)
            corner->Render();
    m_leftArrow->Render();
    m_rightArrow->Render();
    m_deleteButton->Render();
    RenderOverlay();
    m_palette->Render();
}

void EditorState::RenderObstacles()
{
    // Folds the layout's offset and drawing shift into the scroll, so that subtracting this one
    // value from a course position gives the screen position.
    const float scroll = GetView().GetScrollPos() + static_cast<float>(m_layout.offset + m_layout.drawShift);
    if (m_dog)
    {
        AgilityState::RenderCourse(m_obstacleSprites, m_course.data(), m_count, scroll);
        return;
    }
    if (m_barrelSprite == nullptr)
        return;
    for (int i = 0; i < m_count; ++i)
    {
        // The one sprite is moved and drawn once per barrel. A barrel at 900 with a combined
        // scroll of 500 is drawn at x 400.
        m_barrelSprite->x = editorstate::EditorTruncate(static_cast<float>(m_course[static_cast<size_t>(i)].position) - scroll);
        m_barrelSprite->y = kBarrelY;
        m_barrelSprite->depth = kBarrelDepth;
        m_barrelSprite->Render();
    }
}
