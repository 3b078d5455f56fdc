#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/Strapline.h"

#include <memory>

class Button;
class NDSMessageListener;
class NDSTextBox;
class SceneDescription;

// What the front-end screens draw around their content: a strapline band
// along the bottom, one along the top with the screen's title centred over
// it, and the OK button.
class FrontEndFrame
{
public:
    static constexpr const char* kStraplinePicture = "<PP>\\HUD\\generic_strapline.tga";
    static constexpr const char* kOkPicture = "<PP>\\HUD\\okbutton.tga";
    static constexpr const char* kOkImageName = "buttonImage";
    static constexpr const char* kOkSpriteName = "btnOk";
    static constexpr int kUpperY = 20;
    static constexpr int kLowerY = 708;
    static constexpr int kStraplineDepth = 5;
    static constexpr int kTitleX = 0;
    static constexpr int kTitleY = 16;
    static constexpr int kOkDepth = 4;

    // titleKey: the language table's key of the screen's title.
    explicit FrontEndFrame(const char* titleKey, int straplineDepth = kStraplineDepth);
    ~FrontEndFrame();
    FrontEndFrame(const FrontEndFrame&) = delete;
    FrontEndFrame& operator=(const FrontEndFrame&) = delete;

    void RenderLowerBand();
    // The upper band and the title over it, drawn over everything else.
    void RenderTitle();
    void SetTitle(const char* titleKey);
    const NDSTextBox& GetTitle() const { return *m_title; }

    // The OK button over the picture "buttonImage" and the sprite "btnOk" of
    // the scene's tables (three 64 x 64 frames; the hit area leaves out the
    // picture's shadow), at the point; null when the picture is missing.
    static std::unique_ptr<Button> MakeOkButton(SceneDescription& scene, int x, int y, NDSMessageListener* listener);
    // The same from the three frames in the source rectangle of another
    // picture, entered in the image table as "buttonImage"; the whole frame
    // answers the stylus.
    static std::unique_ptr<Button> MakeOkButton(SceneDescription& scene, const char* picture, const NDSIntRect& source,
                                                const NDSPoint3& at, NDSMessageListener* listener);

private:
    Strapline m_lowerBand;
    Strapline m_upperBand;
    std::unique_ptr<NDSTextBox> m_title;
};
