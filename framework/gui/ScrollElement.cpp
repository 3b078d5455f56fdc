/*
 * Shows a scrollable part of a tile map. The constructors read the map from XML in a fixed order,
 * since each step checks its indices against the one before: counts, texture pages, tiles, cells.
 * Render computes the visible window from the clamped scroll, draws its tiles into a camera of
 * fixed view size and then stretches that picture over the raster of the camera that was current.
 * Bad data is logged and leaves gaps instead of stopping the load.
 */
#include "framework/gui/ScrollElement.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/Rect.h"
#include "core/XmlParser.h"
#include "graphics/Camera.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RwRaster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kVisibleColumns = ScrollElement::kViewWidth / ScrollElement::kTileSize;
constexpr int kVisibleRows = ScrollElement::kViewHeight / ScrollElement::kTileSize;
// Masking with this gives the remainder of a division by the tile size only while that size is a
// power of two.
constexpr int kTileMask = ScrollElement::kTileSize - 1;

int IntAttribute(const XmlNode& node, const char* name)
{
    // A missing attribute reads as 0, and so does text that is not a number.
    return std::atoi(node.GetAttribute(name, "0").c_str());
}

float FloatAttribute(const XmlNode& node, const char* name)
{
    return static_cast<float>(std::atof(node.GetAttribute(name, "0.0").c_str()));
}

// A count from the file, refused (0, logged) outside 0..limit.
int BoundedCount(int count, int limit, const char* what, const char* path)
{
    // The results size the arrays, so a negative or huge count has to be stopped here.
    if (count < 0 || count > limit)
    {
        DebugError("ScrollElement: %s %d outside 0..%d in %s\n", what, count, limit, path);
        return 0;
    }
    return count;
}

// The clamped scroll on one axis: inside the map, 0 when the map is smaller
// than the view.
int ClampScroll(int scroll, int mapSize, int viewSize)
{
    // The order of the steps matters. With a map of 2000 and a view of 1024, a scroll of 1500
    // becomes 2000 - 1024 = 976; with a map of 800 the same step gives -224, which the last line
    // raises to 0.
    int clamped = std::max(scroll, 0);
    if (mapSize < clamped + viewSize)
        clamped = mapSize - viewSize;
    return std::max(clamped, 0);
}
}

ScrollElement::ScrollElement(const char* xmlPath, const char* textureFolder)
{
    const char* path = xmlPath != nullptr ? xmlPath : "";
    XmlParser parser;
    std::unique_ptr<XmlNode> root = parser.Open(path);
    if (root == nullptr)
        DebugError("ScrollElement: cannot read %s\n", path);
    else
        Read(*root, textureFolder != nullptr ? textureFolder : "", path);
    // The camera is created even if the file could not be read.
    CreateCamera(path);
}

ScrollElement::ScrollElement(const XmlNode& root, const char* textureFolder, const char* name)
{
    Read(root, textureFolder != nullptr ? textureFolder : "", name != nullptr ? name : "");
    CreateCamera(name != nullptr ? name : "");
}

void ScrollElement::CreateCamera(const char* name)
{
    m_camera = std::make_unique<Camera>();
    if (!m_camera->Create(kViewWidth, kViewHeight, false, true, 0, 0))
        DebugError("ScrollElement: no render target for %s\n", name);
}

ScrollElement::~ScrollElement()
{
    // The camera is a separate object with its own Destroy; the pages came from the texture
    // manager and are given up with Unload.
    if (m_camera != nullptr)
        m_camera->Destroy();
    for (Texture* page : m_pages)
    {
        if (page != nullptr)
            page->Unload();
    }
}

void ScrollElement::Read(const XmlNode& root, const char* textureFolder, const char* path)
{
    const XmlNode* element = root.FindChild("ScrollElement");
    const XmlNode* info = element != nullptr ? element->FindChild("MapInfo") : nullptr;
    if (info == nullptr)
    {
        DebugError("ScrollElement: no MapInfo in %s\n", path);
        return;
    }
    // A non-null info implies a non-null element, so element needs no further check below.
    m_rows = BoundedCount(IntAttribute(*info, "rows"), kMaxRows, "rows", path);
    m_columns = BoundedCount(IntAttribute(*info, "colums"), kMaxColumns, "columns", path);
    m_tiles.resize(static_cast<size_t>(BoundedCount(IntAttribute(*info, "numtiles"), kMaxTiles, "tiles", path)));
    m_uWidth = FloatAttribute(*info, "uwidth");
    m_vHeight = FloatAttribute(*info, "vheight");
    // Pages first, so that the tiles' page indices can be checked.
    ReadPages(element->FindChild("TexturePages"), textureFolder);
    ReadTiles(element->FindChild("TileInfo"), path);
    ReadMap(element->FindChild("Map"), path);
}

void ScrollElement::ReadPages(const XmlNode* pages, const char* textureFolder)
{
    if (pages == nullptr)
        return;
    // Children beyond kMaxPages are ignored, and tiles that name them are reported as bad in
    // ReadTiles.
    const int count = std::min(pages->GetChildCount(), kMaxPages);
    for (int i = 0; i < count; ++i)
    {
        const std::string file = std::string(textureFolder) + pages->GetChild(i)->GetAttribute("name");
        DebugPrintf("Parse and load texture %s\n", file.c_str());
        // A texture that failed to load is stored as well. Skipping it would shift the page
        // numbers the tiles refer to.
        m_pages.push_back(TextureManager::Instance()->GetTexture(file.c_str(), nullptr, false));
    }
}

void ScrollElement::ReadTiles(const XmlNode* tileInfo, const char* path)
{
    const int listed = tileInfo != nullptr ? tileInfo->GetChildCount() : 0;
    if (listed < GetTileCount())
        DebugError("ScrollElement: %d of %d tiles described in %s\n", listed, GetTileCount(), path);
    int badTiles = 0;
    for (size_t i = 0; i < m_tiles.size(); ++i)
    {
        // Tiles beyond those listed keep their default values; the shortage has been logged above.
        const int index = static_cast<int>(i);
        if (index >= listed)
            break;
        const XmlNode& node = *tileInfo->GetChild(index);
        Tile& tile = m_tiles[i];
        tile.number = IntAttribute(node, "number");
        tile.u = FloatAttribute(node, "u");
        tile.v = FloatAttribute(node, "v");
        const int page = IntAttribute(node, "page");
        if (page >= 0 && page < GetPageCount())
            tile.page = page;
        else if (badTiles++ == 0)
            DebugError("ScrollElement: tile %d names page %d of %d in %s\n", index, page, GetPageCount(), path);
    }
    if (badTiles > 1)
        DebugError("ScrollElement: %d tiles name no page in %s\n", badTiles, path);
}

void ScrollElement::ReadMap(const XmlNode* map, const char* path)
{
    // Cells lie row by row: row 2, column 3 of a map with 10 columns is element 23. Each starts as
    // kBadIndex and keeps it if the file gives no valid tile.
    m_map.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), kBadIndex);
    const int listed = map != nullptr ? map->GetChildCount() : 0;
    if (listed < m_rows)
        DebugError("ScrollElement: %d of %d map rows in %s\n", listed, m_rows, path);
    char name[16];
    int badCells = 0;
    for (int r = 0; r < std::min(listed, m_rows); ++r)
    {
        const XmlNode& row = *map->GetChild(r);
        for (int c = 0; c < m_columns; ++c)
        {
            // The columns of a row are attributes named c0, c1 and so on. A missing one reads as
            // tile 0.
            std::snprintf(name, sizeof(name), "c%d", c);
            const int tile = IntAttribute(row, name);
            if (tile < 0 || tile >= GetTileCount())
                ++badCells;
            else
                m_map[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)] = tile;
        }
    }
    if (badCells > 0)
        DebugError("ScrollElement: %d cells name no tile of %d in %s\n", badCells, GetTileCount(), path);
}

void ScrollElement::SetScroll(int x, int y)
{
    m_scrollX = x;
    m_scrollY = y;
}

void ScrollElement::Scroll(int dx, int dy)
{
    // The raw sum is stored and clamped only in GetScroll. After scrolling 50 units past the right
    // edge, the view stands still for the first 50 units back.
    m_scrollX += dx;
    m_scrollY += dy;
}

void ScrollElement::GetScroll(int& x, int& y) const
{
    x = ClampScroll(m_scrollX, m_columns * kTileSize, kViewWidth);
    y = ClampScroll(m_scrollY, m_rows * kTileSize, kViewHeight);
}

ScrollElement::Window ScrollElement::GetWindow() const
{
    // A scroll of two tiles and 1 unit gives first column 2 and offset -1: the first tile starts 1
    // unit left of the view, and an extra column fills the strip this opens on the right.
    Window window;
    GetScroll(window.scrollX, window.scrollY);
    window.firstColumn = window.scrollX / kTileSize;
    window.firstRow = window.scrollY / kTileSize;
    window.offsetX = -(window.scrollX & kTileMask);
    window.offsetY = -(window.scrollY & kTileMask);
    window.columns = kVisibleColumns + ((window.scrollX & kTileMask) != 0 && m_columns > kVisibleColumns ? 1 : 0);
    window.rows = kVisibleRows + ((window.scrollY & kTileMask) != 0 && m_rows > kVisibleRows ? 1 : 0);
    // A map smaller than the screen shows what it has.
    window.columns = std::max(0, std::min(window.columns, m_columns - window.firstColumn));
    window.rows = std::max(0, std::min(window.rows, m_rows - window.firstRow));
    return window;
}

const ScrollElement::Tile* ScrollElement::GetTile(int index) const
{
    return index >= 0 && index < GetTileCount() ? &m_tiles[static_cast<size_t>(index)] : nullptr;
}

int ScrollElement::GetCell(int row, int column) const
{
    // Both coordinates need checking: a column too far right would otherwise yield a cell of the
    // next row.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return kBadIndex;
    return m_map[static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column)];
}

Texture* ScrollElement::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

void ScrollElement::DrawTiles(const Window& window, RenderStateStack& states)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < window.rows; ++i)
    {
        for (int j = 0; j < window.columns; ++j)
        {
            // Each lookup accepts a bad result of the one before, so an empty cell, an unknown
            // page or a texture without a raster just leaves a gap.
            const Tile* tile = GetTile(GetCell(window.firstRow + i, window.firstColumn + j));
            Texture* page = tile != nullptr ? GetPage(tile->page) : nullptr;
            RwRaster* raster = page != nullptr ? page->GetRaster() : nullptr;
            if (raster == nullptr)
                continue;
            // Set for each tile, because neighbouring tiles may come from different pages.
            states.Set(rwRENDERSTATETEXTURERASTER, raster);
            DrawTexturedQuad2D(raster,
                               Rect(static_cast<float>(window.offsetX + kTileSize * j),
                                    static_cast<float>(window.offsetY + kTileSize * i), kTileSize, kTileSize),
                               Rect(tile->u, tile->v, m_uWidth, m_vHeight), white);
        }
    }
}

void ScrollElement::Render()
{
    RwGraphics* graphics = RwGraphics::Instance();
    Camera* previous = graphics->GetCamera();
    // Tested before anything is changed, so this return has nothing to restore.
    if (previous == nullptr || m_camera == nullptr || m_camera->GetRwCamera() == nullptr)
        return;
    const Window window = GetWindow();

    // The current camera's update must end before another camera's begins; it is resumed at the
    // very end so that the caller can go on drawing.
    previous->EndUpdate();
    graphics->SetCamera(m_camera.get(), true);
    m_camera->BeginUpdate();

    const bool applied = GetImmediate2DStates();
    SetImmediate2DStates(false);
    RenderStateStack states;
    // Nearest filtering keeps texels of neighbouring tiles in a page from mixing at the tile
    // edges.
    states.Set(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
    states.Set(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
    states.Set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    states.Set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
    states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(0));
    states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(0));
    DrawTiles(window, states);
    states.Set(rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR);
    m_camera->EndUpdate();

    // The earlier camera is made current again even if it has no frame raster to copy to.
    graphics->SetCamera(previous, true);
    RwRaster* target = previous->GetFrameRaster();
    if (target != nullptr)
    {
        // Directs the raster copy at the earlier camera's raster. Each push needs its pop, or
        // later raster drawing would still go there.
        RwRasterPushContext(target);
        const RwRect rect{0, 0, RwRasterGetWidth(target), RwRasterGetHeight(target)};
        // The rectangle covers the whole target, so the view is stretched to it whatever its
        // proportions.
        RwRasterRenderScaled(m_camera->GetFrameRaster(), &rect);
        RwRasterPopContext();
    }
    SetImmediate2DStates(applied);
    previous->BeginUpdate();
}
