/*
 * Prints one text through the shared text display, after scaling its virtual clip rectangle and
 * its text scale to the pixels of the current camera.
 */
#include "framework/gui/GuiText.h"

#include "framework/gui/GraphicsManager.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"

void GuiText::Render() const
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    const float toX = camera->GetWidth() / GraphicsManager::kScreenWidth;
    const float toY = camera->GetHeight() / GraphicsManager::kScreenHeight;
    TextDisplay* display = TextDisplay::Instance();
    // Nothing here puts the display's settings back afterwards, so an empty or unregistered font
    // name prints in whichever font is current.
    if (!font.empty() && display->FindFont(font.c_str()) != nullptr)
        display->SetFont(font.c_str());
    display->SetDefaultHAlign(static_cast<TextAlign>(horizontalAlign));
    display->SetDefaultVAlign(static_cast<TextAlign>(verticalAlign));
    display->SetTextScale(scaleX * toX, scaleY * toY);
    display->SetViewport(Rect(static_cast<float>(clip.x) * toX, static_cast<float>(clip.y) * toY,
                              static_cast<float>(clip.w) * toX, static_cast<float>(clip.h) * toY));
    display->Print(text.c_str());
}
