#pragma once

#include <memory>
#include <string>
#include <vector>

class Camera;
class RenderStateStack;
class Texture;
class XmlNode;

// A tile map of 64 x 64 tiles, larger than the screen, of which a 1024 x 768
// window is shown: the visible tiles are drawn into a render target of the
// map's own and copied, scaled, onto the current camera's raster.
//
// The map file: under the root's "ScrollElement" child, "MapInfo" (rows,
// "colums", numtiles, uwidth, vheight), "Map" (a child per row with the
// attributes c0, c1, ... naming tiles), "TileInfo" (a child per tile: number,
// page, u, v) and "TexturePages" (a child per page with the file "name" in
// the texture folder). Counts are bounded and every cell, tile and page index
// is checked when the file is read: bad cells and tiles are logged and never
// drawn.
class ScrollElement
{
public:
    static constexpr int kTileSize = 64;
    static constexpr int kViewWidth = 1024;
    static constexpr int kViewHeight = 768;
    // Far beyond any map of the game; keeps a bad count from sizing anything.
    static constexpr int kMaxRows = 1024;
    static constexpr int kMaxColumns = 1024;
    static constexpr int kMaxTiles = 65536;
    static constexpr int kMaxPages = 256;
    static constexpr int kBadIndex = -1;

    struct Tile
    {
        int number = 0;
        int page = kBadIndex; // kBadIndex: the tile is never drawn
        float u = 0.0f;
        float v = 0.0f;
    };

    // The tiles to draw for a scroll position: first column and row, the
    // offset of the first tile (0 or negative) and how many of each.
    struct Window
    {
        int scrollX = 0;
        int scrollY = 0;
        int firstColumn = 0;
        int firstRow = 0;
        int offsetX = 0;
        int offsetY = 0;
        int columns = 0;
        int rows = 0;
    };

    // A file that cannot be read leaves the map empty.
    ScrollElement(const char* xmlPath, const char* textureFolder);
    // From a file already parsed; name is used in log lines.
    ScrollElement(const XmlNode& root, const char* textureFolder, const char* name);
    virtual ~ScrollElement();
    ScrollElement(const ScrollElement&) = delete;
    ScrollElement& operator=(const ScrollElement&) = delete;

    // Stored unclamped.
    void SetScroll(int x, int y);
    void Scroll(int dx, int dy);
    // The position clamped to the map (0 on a side where the map is smaller
    // than the screen).
    void GetScroll(int& x, int& y) const;
    Window GetWindow() const;

    void Render();

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetTileCount() const { return static_cast<int>(m_tiles.size()); }
    const Tile* GetTile(int index) const;
    // The tile index of a cell, kBadIndex outside the map or for a bad cell.
    int GetCell(int row, int column) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    Texture* GetPage(int index) const;
    float GetTileWidth() const { return m_uWidth; }
    float GetTileHeight() const { return m_vHeight; }
    Camera* GetCamera() const { return m_camera.get(); }

private:
    void CreateCamera(const char* name);
    void Read(const XmlNode& root, const char* textureFolder, const char* path);
    void ReadMap(const XmlNode* map, const char* path);
    void ReadTiles(const XmlNode* tileInfo, const char* path);
    void ReadPages(const XmlNode* pages, const char* textureFolder);
    void DrawTiles(const Window& window, RenderStateStack& states);

    int m_rows = 0;
    int m_columns = 0;
    float m_uWidth = 0.0f;
    float m_vHeight = 0.0f;
    std::vector<Tile> m_tiles;
    std::vector<int> m_map;
    std::vector<Texture*> m_pages; // of the texture manager; null when missing
    int m_scrollX = 0;
    int m_scrollY = 0;
    std::unique_ptr<Camera> m_camera;
};
