#pragma once

#include "framework/NDSIntRect.h"

#include <memory>
#include <string>

class ImageSprite;
class NDSTextBox;

// The header at the top left with the pet's name and a portrait of its breed
// whose face (one of six frames) shows the pet's most urgent need, or an
// emotion that a game chose for a few seconds. Laid out from
// "<PP>\HUD\PetEmotionHud.xml", which places the portrait per breed.
class PetEmotionHud
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\PetEmotionHud.xml";
    static constexpr int kPortraitFrames = 6;
    static constexpr int kPortraitWidth = 128;
    static constexpr int kPortraitHeight = 256;

    enum Placement
    {
        kBackground = 0,
        kHiddenSymbol = 1,
        kName = 2,
        kPortrait = 3,
        kPlacementCount = 4,
    };

    // The portrait of the career's breed.
    PetEmotionHud(std::string petName, int baseDepth);
    ~PetEmotionHud();
    PetEmotionHud(const PetEmotionHud&) = delete;
    PetEmotionHud& operator=(const PetEmotionHud&) = delete;

    // The portrait shows the frame (0..5) for that long.
    void SetEmotion(int frame, float seconds);
    void Update(float dt);
    void Render();
    bool HitTest(int x, int y) const;
    void ReloadLayout();

    // The portrait's frame for a diagnosis of the pet's needs.
    static int NeedFrame(int diagnosis);
    // The breed's portrait picture; breeds outside 0..7 take breed 0's.
    static const char* PortraitPath(int breed);

    const NDSPoint3& GetPlacement(int index) const;
    const ImageSprite& GetPortrait() const { return *m_portrait; }
    const NDSTextBox& GetNameText() const { return *m_name; }
    float GetEmotionTimer() const { return m_timer; }

    bool visible = true;

private:
    void ReadLayout();
    void PlaceParts();

    NDSPoint3 m_placements[kPlacementCount];
    std::unique_ptr<ImageSprite> m_background;
    std::unique_ptr<ImageSprite> m_hiddenSymbol;
    std::unique_ptr<ImageSprite> m_portrait;
    std::unique_ptr<NDSTextBox> m_name;
    float m_timer = 0.0f;
    std::string m_petName;
    int m_baseDepth = 0;
    int m_breed = 0;
};
