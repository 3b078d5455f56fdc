#pragma once

#include <string>

// A window rectangle kept between runs under a value name: 20 bytes, the
// left, top, width and height as 32-bit integers and their sum as a check, so
// that a damaged value is recognised and ignored.
namespace platform::gui
{
class WindowPosition
{
public:
    static constexpr const char* kDialogKey = "software\\Velmoor\\WindowPositions";
    static constexpr int kValueBytes = 20;

    explicit WindowPosition(std::string valueName, std::string keyPath = kDialogKey);

    const std::string& ValueName() const { return m_valueName; }

    void Set(int x, int y, int width, int height);
    void Get(int& x, int& y, int& width, int& height) const;
    // Writes the rectangle last set; false when the store cannot be written.
    bool Save() const;
    // Reads the stored rectangle into the object; false (and nothing changed)
    // when there is none, or it has the wrong size or a wrong check.
    bool Load();

private:
    std::string m_valueName;
    std::string m_keyPath;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};
}
