/*
 * Drives a Button frame by frame with a scripted stylus and checks what comes out: its state, the
 * sprite frame shown, the messages sent to a listener and the sounds started. The fixture sets up
 * a sound engine without output and one three-frame texture, and its frame helper moves the stylus
 * before it updates the button. The last test leaves the stylus aside and compares the pieces a
 * Gauge draws with expected positions and texels, read back from the recorded draws.
 */
#include "GuiTestSupport.h"
#include "SoundTestSupport.h"

#include "framework/NDSImage.h"
#include "framework/gui/Button.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/Sprite.h"
#include "platform/audio/AudioDevice.h"

#include <string>
#include <vector>

namespace
{
// Writes down every message of the servers it listens to, by name.
class MessageLog : public NDSMessageListener
{
public:
    // Asking the sender for the name keeps numeric ids out of the tests, which compare the whole
    // list and so check order and count as well.
    bool OnMessage(NDSMessageServer* sender, int messageId, int) override
    {
        names.push_back(sender->GetMessageName(messageId));
        return false;
    }
    std::vector<std::string> names;
};

class ButtonTest : public GuiRecordingTestOn<SoundTest>
{
protected:
    static constexpr int kClick = Button::kDefaultClickSound;
    static constexpr int kDenied = Button::kDefaultDeniedSound;

    void SetUp() override
    {
        GuiRecordingTestOn<SoundTest>::SetUp();
        Install("tone.ogg", "data/pc/sound/tone.ogg");
        std::string xml = "<Sounds>\n";
        for (int i = 0; i < 6; ++i)
            xml += "  <Sound file=\"tone.ogg\" preload=\"false\"/>\n";
        xml += "</Sounds>\n";
        WriteSoundsXml(xml);
        NDSSoundEngine::Instance()->Init(platform::audio::AudioDevice::OpenWithoutOutput(22050));
        ASSERT_TRUE(NDSSoundEngine::Instance()->IsInitialised());
        m_stylus = std::make_unique<StylusDriver>();
        // Three frames of 64 x 64 side by side.
        m_texture = m_pictures->Load(m_pictures->WriteSolid("button.bmp", 192, 64));
        ASSERT_NE(m_texture, nullptr);
    }

    void TearDown() override
    {
        m_stylus.reset();
        GuiRecordingTestOn<SoundTest>::TearDown();
    }

    // One frame of input, then the button's update.
    void Frame(Button& button, bool touching, int x, int y)
    {
        // The stylus moves first, so the button's update sees this frame's touch and not the last
        // one's.
        m_stylus->Frame(touching, x, y);
        button.Update(StylusDriver::kStep);
    }

    // An entry without a voice counts as not playing, which lets a test ask about a sound that was
    // never started.
    static bool Playing(int id)
    {
        const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(id);
        return entry.voice != nullptr && entry.voice->IsPlaying();
    }

    std::unique_ptr<StylusDriver> m_stylus;
    Texture* m_texture = nullptr;
};
}

TEST_F(ButtonTest, PressedAndReleasedOnItselfClicksOnce)
{
    Button button(m_texture, 3);
    // The sprite covers 100 up to 164 on both axes, so every touch in this test lies on the
    // button.
    button.GetSprite()->x = 100;
    button.GetSprite()->y = 100;
    MessageLog log;
    button.RegisterListener(&log);

    Frame(button, true, 120, 120);
    EXPECT_EQ(button.GetState(), Button::kPressed);
    EXPECT_EQ(button.GetSprite()->currentFrame, 1);
    Frame(button, true, 130, 125);
    EXPECT_FALSE(Playing(kClick));
    Frame(button, false, 130, 125);
    EXPECT_EQ(button.GetState(), Button::kUp);
    EXPECT_EQ(button.GetSprite()->currentFrame, 0);
    EXPECT_EQ(log.names, (std::vector<std::string>{"Pressed", "Clicked"}));
    EXPECT_TRUE(Playing(kClick));
    EXPECT_FALSE(Playing(kDenied));
    // Idle frames afterwards say nothing more.
    Frame(button, false, 130, 125);
    EXPECT_EQ(log.names.size(), 2u);
}

TEST_F(ButtonTest, DraggedOffShowsThePressedFrameOnlyOnTheButtonAndReleases)
{
    Button button(m_texture, 3);
    button.GetSprite()->x = 100;
    button.GetSprite()->y = 100;
    MessageLog log;
    button.RegisterListener(&log);
    struct Step
    {
        bool touching;
        int x, y;
        int state;
        int frame;
    };
    // With 64 units from 100 the button ends at 164, so x = 150 is on it and x = 170 is off it.
    // Leaving brings back frame 0 and coming back shows frame 1 again.
    const Step steps[] = {
        {true, 110, 110, Button::kPressed, 1},      {true, 300, 110, Button::kPressedOutside, 0},
        {true, 150, 150, Button::kPressed, 1},      {true, 170, 150, Button::kPressedOutside, 0},
        {false, 170, 150, Button::kUp, 0},
    };
    for (const Step& step : steps)
    {
        Frame(button, step.touching, step.x, step.y);
        EXPECT_EQ(button.GetState(), step.state) << step.x;
        EXPECT_EQ(button.GetSprite()->currentFrame, step.frame) << step.x;
    }
    // One message for the press and one for the release: sliding off and back on in between sends
    // none. Letting go outside gives RELEASED in place of Clicked, and no click sound.
    EXPECT_EQ(log.names, (std::vector<std::string>{"Pressed", "RELEASED"}));
    EXPECT_FALSE(Playing(kClick));
}

TEST_F(ButtonTest, TouchSlidingOntoTheButtonPressesIt)
{
    Button button(m_texture, 3);
    button.GetSprite()->x = 100;
    button.GetSprite()->y = 100;
    MessageLog log;
    button.RegisterListener(&log);
    // Both touches are left of the edge at 100, so the stylus is already down when it reaches the
    // button at 101. A press therefore needs no touch that began on the button.
    Frame(button, true, 50, 120);
    Frame(button, true, 90, 120);
    EXPECT_TRUE(log.names.empty());
    Frame(button, true, 101, 120);
    EXPECT_EQ(log.names, (std::vector<std::string>{"Pressed"}));
    Frame(button, false, 104, 120);
    EXPECT_EQ(log.names, (std::vector<std::string>{"Pressed", "Clicked"}));
}

TEST_F(ButtonTest, DisabledButtonsRefuseTouches)
{
    // Three frames: the disabled picture, and the denied sound on release.
    Button three(m_texture, 3);
    three.GetSprite()->x = 100;
    three.GetSprite()->y = 100;
    three.SetBaseFrame(0);
    MessageLog log;
    three.RegisterListener(&log);
    three.Disable();
    EXPECT_FALSE(three.IsEnabled());
    EXPECT_EQ(three.GetSprite()->currentFrame, 2);
    Frame(three, true, 120, 120);
    EXPECT_FALSE(Playing(kDenied));
    Frame(three, false, 120, 120);
    EXPECT_TRUE(Playing(kDenied));
    EXPECT_FALSE(Playing(kClick));
    EXPECT_TRUE(log.names.empty());
    three.Render();
    // One drawn picture counts as two draws, as in the gauge test.
    EXPECT_EQ(Draws2D().size(), 2u);

    // Two frames: not drawn, and silent.
    NDSSoundEngine::Instance()->StopAllSounds();
    TextureSprite sprite(m_texture, 2, 64, 64);
    sprite.x = 300;
    sprite.y = 300;
    // The sprite is a local declared before the button, so it outlives the button that points to
    // it.
    Button two(&sprite, 2);
    two.RegisterListener(&log);
    two.SetEnabled(false);
    // Drops the draws of the first button, which would otherwise still be in the record.
    m_backend->ClearRecord();
    two.Render();
    EXPECT_TRUE(Draws2D().empty());
    Frame(two, true, 310, 310);
    Frame(two, false, 310, 310);
    EXPECT_FALSE(Playing(kDenied));
    EXPECT_TRUE(log.names.empty());

    // Enabled again it works as before.
    two.SetEnabled(true);
    EXPECT_EQ(two.GetState(), Button::kUp);
    Frame(two, true, 310, 310);
    Frame(two, false, 310, 310);
    EXPECT_EQ(log.names, (std::vector<std::string>{"Pressed", "Clicked"}));
}

TEST_F(ButtonTest, FramesFollowTheBaseFrameAndTheFrameCount)
{
    TextureSprite sprite(m_texture, 3, 64, 64);
    struct Case
    {
        int frames;
        int base;
        int up, pressed, disabled;
    };
    // A one-frame button never changes its picture.
    const Case cases[] = {{1, 0, 2, 2, 2}, {2, 1, 1, 2, 1}, {3, 0, 0, 1, 2}};
    for (const Case& c : cases)
    {
        // Starting from frame 2 shows who sets the picture: a one-frame button leaves it at 2,
        // while the others move it to their base frame.
        sprite.SetFrame(2);
        Button button(&sprite, c.frames);
        button.SetBaseFrame(c.base);
        EXPECT_EQ(sprite.currentFrame, c.frames >= 2 ? c.up : 2) << c.frames;
        button.SetState(Button::kPressed);
        EXPECT_EQ(sprite.currentFrame, c.pressed) << c.frames;
        button.SetState(Button::kUp);
        button.Disable();
        // Two frames have no disabled picture, so with base 1 the sprite shows frame 1 again;
        // three frames from base 0 give frame 2.
        EXPECT_EQ(sprite.currentFrame, c.disabled) << c.frames;
    }
}

TEST_F(ButtonTest, HitRectangleAndSoundsAreTheButtonsOwn)
{
    Button button(m_texture, 3);
    button.GetSprite()->x = 100;
    button.GetSprite()->y = 100;
    EXPECT_EQ(button.GetHitRect().w, 64);
    EXPECT_TRUE(button.HitTest(160, 160));
    // The rectangle is relative to the sprite, and its far edges are outside: 100 + 52 = 152 and
    // 100 + 53 = 153, so (151, 152) is the last point that hits.
    button.SetHitRect(NDSIntRect(0, 0, 52, 53));
    EXPECT_TRUE(button.HitTest(151, 152));
    EXPECT_FALSE(button.HitTest(152, 152));
    EXPECT_FALSE(button.HitTest(151, 153));

    // Passing -1 keeps the denied sound already set.
    button.SetSounds(5, -1);
    EXPECT_EQ(button.GetClickSound(), 5);
    EXPECT_EQ(button.GetDeniedSound(), kDenied);
    button.SetSounds(4, 1);
    EXPECT_EQ(button.GetDeniedSound(), 1);
    Frame(button, true, 110, 110);
    Frame(button, false, 110, 110);
    EXPECT_TRUE(Playing(4));
    EXPECT_FALSE(Playing(kClick));
}

TEST_F(ButtonTest, ButtonOverAnImageOwnsItsSpriteAndImage)
{
    NDSImage* image = NDSImage::Create(m_pictures->WriteSolid("ok.bmp", 128, 64).c_str());
    // Kept for comparing addresses only; after the block the texture may be gone and must not be
    // read.
    Texture* texture = image->texture;
    {
        Button button(image, 2);
        EXPECT_EQ(button.GetSprite()->frameWidth, 64);
        EXPECT_EQ(button.GetSprite()->frameHeight, 64);
        // The message box's buttons: the sprite owns its image.
        button.GetSprite()->owns = true;
    }
    // The block has ended the button, and with owns set the sprite took its image and the texture
    // with it, so the manager no longer lists the address.
    const auto& listed = TextureManager::Instance()->GetTextures();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), texture), listed.end());
}

TEST_F(ButtonTest, GaugeDrawsTheFilledAndTheEmptyPieces)
{
    // Frame 0 the empty bar, frame 1 the full bar, 127 x 16 each.
    Texture* bars = m_pictures->Load(m_pictures->WriteSolid("gauge.bmp", 254, 16));
    auto* sprite = new TextureSprite(bars, 2, 127, 16);
    // Set to 1 first so that the gauge's own reset to frame 0 can be seen.
    sprite->SetFrame(1);
    Gauge gauge(sprite);
    EXPECT_EQ(sprite->currentFrame, 0);
    sprite->x = 400;
    sprite->y = 300;
    struct Piece
    {
        float left, right;      // virtual units
        float uLeft, uRight;    // texels
    };
    struct Case
    {
        int value;
        std::vector<Piece> pieces;
    };
    // The value is the filled width, 0 to 127. At 64 the full bar gives 400 to 464 from texels 127
    // to 191, and the empty bar the rest, 464 to 527 from texels 64 to 127. Either end needs just
    // one piece, and the values outside the range draw nothing.
    const std::vector<Case> cases = {
        {0, {{400, 527, 0, 127}}},
        {127, {{400, 527, 127, 254}}},
        {64, {{400, 464, 127, 191}, {464, 527, 64, 127}}},
        {128, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        gauge.value = c.value;
        gauge.Render();
        const auto draws = Draws2D();
        ASSERT_EQ(draws.size(), 2 * c.pieces.size()) << c.value;
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            // Each piece fills two records; the first of them is enough to measure it.
            const Box box = VirtualBox(*draws[2 * i]);
            EXPECT_FLOAT_EQ(box.left, c.pieces[i].left) << c.value << " piece " << i;
            EXPECT_FLOAT_EQ(box.right, c.pieces[i].right) << c.value << " piece " << i;
            EXPECT_FLOAT_EQ(box.top, 300.0f);
            EXPECT_FLOAT_EQ(box.bottom, 316.0f);
            EXPECT_FLOAT_EQ(draws[2 * i]->vertices2D[0].u * 254.0f, c.pieces[i].uLeft) << c.value;
            EXPECT_FLOAT_EQ(draws[2 * i]->vertices2D[1].u * 254.0f, c.pieces[i].uRight) << c.value;
        }
    }
    // A full gauge leaves frame 1 showing, any other frame 0.
    gauge.value = 127;
    gauge.Render();
    EXPECT_EQ(sprite->currentFrame, 1);
    gauge.value = 30;
    gauge.Render();
    EXPECT_EQ(sprite->currentFrame, 0);
    // Invisible at alpha 0.
    m_backend->ClearRecord();
    sprite->alpha = 0;
    gauge.Render();
    EXPECT_TRUE(Draws2D().empty());
    // Touch does not depend on alpha: the bar still answers over its 16 units from y = 300, so 310
    // hits and 320 misses.
    EXPECT_TRUE(gauge.HitTest(450, 310));
    EXPECT_FALSE(gauge.HitTest(450, 320));
    EXPECT_TRUE(gauge.IsEnabled());
}
