#pragma once

#include "core/Color.h"
#include "levelgame/menu/MenuItem.h"

#include <string>

class Texture;

// A picture of "<PP>\Menu\Screens\<TP>\" drawn into a rectangle ("Image"),
// moved by the origin items before it; half transparent when disabled,
// pulsing when highlighted.
class MenuImage : public MenuItem
{
public:
    static constexpr const char* kTextureFolder = "<PP>\\Menu\\Screens\\<TP>\\";

    MenuImage() = default;

    void* HandleMessage(int, void*) override { return nullptr; }
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_rect; }
    virtual void SetPosition(float x, float y);

    // Takes the picture from the texture manager when the file differs from
    // the current one.
    void SetTexture(const char* file);
    Texture* GetTexture() const { return m_texture; }
    const std::string& GetTexturePath() const { return m_texturePath; }
    const Color& GetColour() const { return m_colour; }
    bool IsNearestFiltered() const { return m_nearest; }
    // The colour the next Render draws with.
    Color DrawColour() const;

private:
    std::string m_texturePath;
    // Owned by the texture manager.
    Texture* m_texture = nullptr;
    Rect m_rect;
    Color m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_nearest = false;
};
