#pragma once

#include "GuiTestSupport.h"
#include "SoundTestSupport.h"

#include "app/input/KeyboardInput.h"
#include "framework/NDSImage.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"
#include "framework/text/NDSTextManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/os/VirtualKeys.h"

#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

// Every message of the servers it listens to, by name with its parameter.
class HudMessageLog : public NDSMessageListener
{
public:
    struct Message
    {
        std::string name;
        int param;
        bool operator==(const Message&) const = default;
        friend void PrintTo(const Message& message, std::ostream* out)
        {
            *out << message.name << "(" << message.param << ")";
        }
    };
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override
    {
        messages.push_back({sender->GetMessageName(messageId), param});
        return false;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Message& message : messages)
            names.push_back(message.name);
        return names;
    }
    std::vector<Message> messages;
};

// A HUD panel's world: "<PP>" in the pictures' folder with its "HUD\"
// pictures and layout files, the recording backend with a camera, a sound
// table whose every effect is the test tone, the stylus and a fresh text
// table.
class HudTest : public GuiRecordingTestOn<SoundTest>
{
protected:
    static constexpr int kSoundTableSize = 48;

    void SetUp() override
    {
        GuiRecordingTestOn<SoundTest>::SetUp();
        FileSystem::Instance()->RemoveShortcut("<PP>");
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        Install("tone.ogg", "data/pc/sound/tone.ogg");
        std::string xml = "<Sounds>\n";
        for (int i = 0; i < kSoundTableSize; ++i)
            xml += "  <Sound file=\"tone.ogg\" preload=\"false\"/>\n";
        xml += "</Sounds>\n";
        m_pictures->Folder().Write("proj/Sound/Sounds.xml", xml);
        NDSSoundEngine::Instance()->Init(platform::audio::AudioDevice::OpenWithoutOutput(22050));
        ASSERT_TRUE(NDSSoundEngine::Instance()->IsInitialised());
        m_stylus = std::make_unique<StylusDriver>();
        NDSTextManager::DestroyInstance();
    }

    void TearDown() override
    {
        m_stylus.reset();
        m_images.clear();
        NDSTextManager::DestroyInstance();
        GuiRecordingTestOn<SoundTest>::TearDown();
    }

    // A picture "<PP>\HUD\<name>.tga" of that size; a handle of our own
    // keeps its raster known while panels come and go.
    void Picture(const std::string& name, int width, int height)
    {
        m_pictures->WriteSolid("proj/HUD/" + name + ".tga", width, height);
        m_images[name] = std::make_unique<NDSImage>(("<PP>\\HUD\\" + name + ".tga").c_str(), nullptr, false);
        ASSERT_NE(m_images[name]->texture, nullptr) << name;
    }
    void Pictures(const std::map<std::string, std::pair<int, int>>& pictures)
    {
        for (const auto& [name, size] : pictures)
            Picture(name, size.first, size.second);
    }
    RwRaster* RasterOf(const std::string& name) const
    {
        const auto found = m_images.find(name);
        return found != m_images.end() ? found->second->texture->GetRaster() : nullptr;
    }

    // The layout file "<PP>\HUD\<name>".
    void Layout(const std::string& name, const std::string& xml) const
    {
        m_pictures->Folder().Write("proj/HUD/" + name, xml);
    }

    // The quads drawn from a picture, as virtual boxes in drawing order.
    std::vector<Box> Drawn(const std::string& picture) const
    {
        std::vector<Box> boxes;
        const RwRaster* raster = RasterOf(picture);
        for (const auto* draw : Draws2D())
        {
            if (raster != nullptr && draw->states.TextureRaster() == raster &&
                draw->indices == std::vector<RwImVertexIndex>{3, 2, 0})
                boxes.push_back(VirtualBox(*draw));
        }
        return boxes;
    }
    // The texture coordinates of the first corner of each quad of a picture.
    std::vector<std::pair<float, float>> DrawnUV(const std::string& picture) const
    {
        std::vector<std::pair<float, float>> uv;
        const RwRaster* raster = RasterOf(picture);
        for (const auto* draw : Draws2D())
        {
            if (raster != nullptr && draw->states.TextureRaster() == raster &&
                draw->indices == std::vector<RwImVertexIndex>{3, 2, 0})
                uv.emplace_back(draw->vertices2D[0].u, draw->vertices2D[0].v);
        }
        return uv;
    }

    // One frame of input: the stylus and, when given, a key held down.
    void Input(bool touching, int x, int y, int key = 0)
    {
        if (key != 0)
            KeyboardInput::Instance()->OnKeyDown(key);
        m_stylus->Frame(touching, x, y);
        if (key != 0)
            KeyboardInput::Instance()->OnKeyUp(key);
    }

    static bool Playing(int id)
    {
        const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(id);
        return entry.voice != nullptr && entry.voice->IsPlaying();
    }
    static int ErrorCount() { return Debug::Instance()->GetErrorCount(); }

    std::unique_ptr<StylusDriver> m_stylus;
    std::map<std::string, std::unique_ptr<NDSImage>> m_images;
};
