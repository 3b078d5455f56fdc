#pragma once

#include "states/base/BaseState.h"
#include "states/base/ParallaxView.h"

#include <string>

// The base of the side-view activities: the pet runs left to right along a
// course in front of scrolling picture layers, and the camera follows it
// with a spring. It also shows the result box of an arena run.
class ParallaxState : public BaseState
{
public:
    static constexpr int kDefaultPetScreenX = 512;
    static constexpr int kDefaultCourseLength = 40000;
    static constexpr int kResultBoxPosition = 5;
    static constexpr int kStandAnimation = 2;
    static constexpr float kPetHeading = 90.0f;

    explicit ParallaxState(const char* layerFile);
    ~ParallaxState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderOverlay() override;

    // The camera and the layers follow the pet.
    void FollowPet(float seconds);
    float UpdateScroll(float seconds, float target);
    void RenderBackLayers();
    void RenderFrontLayer();
    void RenderPet();
    void UpdatePet(float seconds);
    void PlacePet(int screenX, int screenY, int courseLength);
    // Places start at 1; another place shows nothing (logged).
    void ShowArenaResult(int place, int arenaLevel);
    void LoadLayers(const XmlNode* layers);

    static void WorldToScreen(int out[2], float x, float y, float z) { ParallaxView::WorldToScreen(out, x, y, z); }
    static Vector3 ScreenToWorld(int sx, int sy, bool centred) { return ParallaxView::ScreenToWorld(sx, sy, centred); }

    const ParallaxView& GetView() const { return m_view; }
    int GetPetScreenX() const { return m_petScreenX; }
    int GetCourseLength() const { return m_courseLength; }
    // The games that keep the pet where it is change the scroll limit alone.
    void SetCourseLength(int length) { m_courseLength = length; }
    bool IsResultShown() const { return m_resultShown; }

private:
    ParallaxView m_view;
    int m_petScreenX = kDefaultPetScreenX;
    int m_courseLength = kDefaultCourseLength;
    std::string m_layerFile;
    bool m_resultShown = false;
};
