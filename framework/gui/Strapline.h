#pragma once

#include <memory>
#include <string>

class ImageSprite;

// A horizontal band across the screen: an 8 x 32 slice of a picture drawn
// side by side.
class Strapline
{
public:
    static constexpr int kSliceWidth = 8;
    static constexpr int kSliceHeight = 32;

    Strapline(const std::string& imagePath, int x, int y, int depth);
    ~Strapline();
    Strapline(const Strapline&) = delete;
    Strapline& operator=(const Strapline&) = delete;

    void Render();
    // Deletes the slice (and so gives its picture back).
    void Release();
    int GetCount() const { return m_count; }
    ImageSprite* GetSlice() const { return m_slice.get(); }

private:
    std::unique_ptr<ImageSprite> m_slice;
    int m_count = 0;
    int m_x = 0;
    int m_y = 0;
    int m_depth = 0;
};
