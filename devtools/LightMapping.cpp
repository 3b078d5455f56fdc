/*
 * Computes light maps for a world's sectors with the RenderWare light-map toolkit and moves them
 * to and from TGA files. Creating and loading both start in BeginLightMaps, which opens a dialog
 * and a lighting session and lays out the maps; one then illuminates them, the other fills their
 * rasters from files. Saving and loading agree on file numbers because both count the sectors with
 * a raster in the same order. RelinkLights chooses which lights the renderer's world holds.
 * Illuminations cannot overlap, as the running one keeps its dialog in a global.
 */
#include "devtools/LightMapping.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Serializer.h"
#include "devtools/ProgressDialog.h"
#include "graphics/Light.h"
#include "graphics/World.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtLtMap.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kTgaHeaderSize = 18;

// A static inside the function is built on first use, so a setup can be stored even while other
// static objects are still being constructed.
LightMapping::DialogSetup& DialogSetupHook()
{
    static LightMapping::DialogSetup setup;
    return setup;
}

// The dialog of the illumination running now: the toolkit's progress
// callback carries no context of its own.
CProgressDialog* g_illuminationDialog = nullptr;

// The result tells the toolkit whether to go on. Messages are pumped before the flags are read, so
// a cancel handled in this very call already counts. The cast drops the fraction: 41.9 becomes 41.
RwBool IlluminationProgress(RwInt32 /*message*/, RwReal value)
{
    CProgressDialog* dialog = g_illuminationDialog;
    if (dialog == nullptr)
        return true;
    dialog->SetPos(static_cast<int>(value));
    dialog->PumpMessages();
    return !dialog->IsCancelled() && !dialog->IsQuitting();
}

// Meant for %x in log lines, which takes an unsigned: of a 64-bit pointer only the low 32 bits
// remain, so the result cannot be turned back into an address.
unsigned LogAddress(const void* address)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address));
}

// The caller owns the dialog, which goes away with the caller's scope. Pumping once here gives the
// window a chance to appear before the long work starts.
std::unique_ptr<CProgressDialog> OpenDialog()
{
    auto dialog = std::make_unique<CProgressDialog>();
    if (DialogSetupHook())
        DialogSetupHook()(*dialog);
    dialog->Show(true);
    dialog->PumpMessages();
    return dialog;
}

// Null covers both a missing world and one without a renderer world; the operations return at once
// on it, before a dialog opens.
RpWorld* RenderWareWorld(World* world, const char* operation)
{
    RpWorld* rpWorld = world != nullptr ? world->GetRpWorld() : nullptr;
    if (rpWorld == nullptr)
        DebugError("LightMapping::%s: no world to work on\n", operation);
    return rpWorld;
}

// The flag is or-ed in to keep the sector's other flags. Returning the sector lets
// RpWorldForAllWorldSectors go on; null would stop it.
RpWorldSector* MarkSector(RpWorldSector* sector, void*)
{
    RpLtMapWorldSectorSetFlags(sector, RpLtMapWorldSectorGetFlags(sector) | rpLTMAPOBJECTLIGHTMAP);
    return sector;
}

RpMaterial* MarkMaterial(RpMaterial* material, void*)
{
    RpLtMapMaterialSetFlags(material, RpLtMapMaterialGetFlags(material) | rpLTMAPMATERIALLIGHTMAP);
    return material;
}

// Takes every light of the world out of its renderer world and puts back
// those with the flag; enable: switch those on as well.
void RelinkLights(World* world, int flag, bool enable)
{
    RpWorld* rpWorld = world->GetRpWorld();
    for (Light* light : world->GetLights())
    {
        RpLight* rpLight = light->GetRpLight();
        if (rpLight == nullptr)
            continue;
        // A light in another world (a second scene) is not ours to move.
        if (rpLight->world == rpWorld)
            RpWorldRemoveLight(rpWorld, rpLight);
        // The removal above leaves a light of this world without one, so a world still set here
        // belongs to another scene. A light lacking the flag stays out of the renderer world.
        if ((light->GetFlags() & flag) == 0 || rpLight->world != nullptr)
            continue;
        RpWorldAddLight(rpWorld, rpLight);
        if (enable)
            light->Enable(true);
    }
}

bool WriteTgaBytes(File* file, const void* data, int size)
{
    return file->write(data, size) == size;
}
}

LightMapping::LightMapping() = default;

void LightMapping::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Light Mapper", section);
    serializer.Int("Texture Size", &m_textureSize);
    serializer.Int("Density", &m_density);
    serializer.Int("Supersample", &m_supersample);
    // Has to come directly before the display mode, since an unscoped hint goes to the next value.
    // The items follow the order of the DisplayMode values 0, 1 and 2.
    serializer.Hint("combobox [Texture&Lightmaps][Texture][Lightmaps]", nullptr);
    serializer.Int("Display Mode", &m_displayMode);
    serializer.EndSection();
    if (serializer.IsReading() && m_world != nullptr)
        ApplyDisplayMode(m_world);
}

int LightMapping::RenderStyleOf(int displayMode)
{
    switch (displayMode)
    {
    case kTexturesAndLightmaps:
        return rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP;
    case kTextures:
        return rpLTMAPSTYLERENDERBASE;
    case kLightmaps:
        return rpLTMAPSTYLERENDERLIGHTMAP;
    default:
        return 0;
    }
}

// Style 0, which comes from a mode outside the enum such as 7, leaves the world's current style
// alone.
void LightMapping::ApplyDisplayMode(World* world) const
{
    const int style = RenderStyleOf(m_displayMode);
    if (style != 0 && world != nullptr && world->GetRpWorld() != nullptr)
        RpLtMapWorldSetRenderStyle(style, world->GetRpWorld());
}

std::string LightMapping::LightMapPath(int counter)
{
    return "<PP>\\lightmaps\\lm_" + std::to_string(counter) + ".tga";
}

// One setup is shared by all LightMapping objects. An empty one switches the hook off, as
// OpenDialog tests it before calling.
void LightMapping::SetDialogSetup(DialogSetup setup)
{
    DialogSetupHook() = std::move(setup);
}

namespace
{
// Filled by BeginLightMaps and kept by the caller until its work is done. The caller also has to
// end the session with RtLtMapLightingSessionDeInitialize.
struct LightMapStart
{
    std::unique_ptr<CProgressDialog> dialog;
    RtLtMapLightingSession session;
};

// The steps creating and loading share: a fresh light map for every sector,
// laid out but not lit.
bool BeginLightMaps(const LightMapping& tool, World* world, RpWorld* rpWorld, LightMapStart& start)
{
    start.dialog = OpenDialog();
    RtLtMapLightingSessionInitialize(&start.session, rpWorld);
    DebugPrintf("lightmap size: %d\n", tool.GetTextureSize());
    // Size and flags are set before RtLtMapLightMapsCreate, which works from them. Without the max
    // a negative size would turn huge as unsigned: -1 would become 4294967295.
    RtLtMapSetDefaultSize(static_cast<RwUInt32>(std::max(0, tool.GetTextureSize())));
    RpWorldForAllWorldSectors(rpWorld, MarkSector, nullptr);
    RpWorldForAllMaterials(rpWorld, MarkMaterial, nullptr);
    tool.ApplyDisplayMode(world);
    start.dialog->SetText("Preparing Lightmaps");
    start.dialog->PumpMessages();
    return RtLtMapLightMapsCreate(&start.session, static_cast<RwReal>(tool.GetDensity()), nullptr) >= 0;
}
}

// Only lights marked static are linked into the renderer world while the toolkit illuminates, so
// purely dynamic ones are not baked into the maps; the dynamic set replaces them afterwards. A
// cancelled run leaves by the same path, so lights are relinked and the session is ended then too.
void LightMapping::CreateLightmaps(World* world)
{
    DebugPrintf("world: %x\n", LogAddress(world));
    RpWorld* rpWorld = RenderWareWorld(world, "CreateLightmaps");
    if (rpWorld == nullptr)
        return;
    LightMapStart start;
    BeginLightMaps(*this, world, rpWorld, start);
    RelinkLights(world, Light::kStaticLighting, false);

    start.dialog->SetPos(0);
    start.session.progressCallBack = IlluminationProgress;
    start.dialog->SetText("Creating Lightmaps");
    DebugPrintf("RtLtMapIlluminate\n");
    // Set just around the call: the callback finds its dialog here, and the pointer is cleared
    // before the dialog is destroyed on return.
    g_illuminationDialog = start.dialog.get();
    RtLtMapIlluminate(&start.session, static_cast<RwUInt32>(std::max(1, m_supersample)));
    g_illuminationDialog = nullptr;
    DebugPrintf("RtLtMapIlluminate ok\n");

    RelinkLights(world, Light::kDynamicLighting, true);
    RtLtMapLightingSessionDeInitialize(&start.session);
}

void LightMapping::SaveLightmaps(World* world)
{
    RpWorld* rpWorld = RenderWareWorld(world, "SaveLightmaps");
    if (rpWorld == nullptr)
        return;
    std::unique_ptr<CProgressDialog> dialog = OpenDialog();
    dialog->SetText("Saving Lightmaps");
    int counter = 0;
    for (RpWorldSector* sector : rpWorld->sectors)
    {
        RwTexture* lightMap = RpLtMapWorldSectorGetLightMap(sector);
        if (lightMap == nullptr || lightMap->raster == nullptr)
            continue;
        RwRaster* raster = lightMap->raster;
        // The number is used up before the lock and format checks, so a sector that cannot be
        // written does not shift those after it. With maps on the first and third sector only, the
        // third gets lm_1.tga.
        const std::string path = LightMapPath(counter++);
        const unsigned char* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        if (pixels == nullptr)
            continue;
        if (RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster)) == 4)
            WriteTGA(path.c_str(), pixels, RwRasterGetWidth(raster), RwRasterGetHeight(raster));
        else
            DebugError("LightMapping::SaveLightmaps: the light map for %s is not a 32-bit raster\n", path.c_str());
        RwRasterUnlock(raster);
    }
}

// Nothing is illuminated here, so the dynamic lights can be linked as soon as the maps are laid
// out. The rasters follow the current texture size, not the files', and LoadTGA copes with a
// difference.
void LightMapping::LoadLightmaps(World* world)
{
    RpWorld* rpWorld = RenderWareWorld(world, "LoadLightmaps");
    if (rpWorld == nullptr)
        return;
    LightMapStart start;
    BeginLightMaps(*this, world, rpWorld, start);
    RelinkLights(world, Light::kDynamicLighting, true);
    start.dialog->SetText("Loading Lightmaps");
    int counter = 0;
    for (RpWorldSector* sector : rpWorld->sectors)
    {
        RwTexture* lightMap = RpLtMapWorldSectorGetLightMap(sector);
        if (lightMap == nullptr || lightMap->raster == nullptr)
        {
            DebugPrintf("loading texture null\n");
            continue;
        }
        RwRaster* raster = lightMap->raster;
        // Counted under the same test as in SaveLightmaps; another condition here would pair
        // sectors with the wrong files.
        const std::string path = LightMapPath(counter++);
        unsigned char* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        if (pixels == nullptr)
            continue;
        DebugPrintf("loading texture <%s>\n", path.c_str());
        if (RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster)) == 4)
            LoadTGA(path.c_str(), pixels, RwRasterGetWidth(raster), RwRasterGetHeight(raster));
        RwRasterUnlock(raster);
    }
    RtLtMapLightingSessionDeInitialize(&start.session);
}

bool WriteTGA(const char* path, const unsigned char* pixels, int width, int height)
{
    // The TGA header has 16 bits for each side, hence the limit of 65535, which also keeps
    // rowBytes within an int.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        DebugError("WriteTGA: %d x %d pixels do not fit a TGA file\n", width, height);
        return false;
    }
    // Written beside the light map and moved over it once complete: a full
    // disk must leave the previous light map whole for the next load.
    unsigned char header[kTgaHeaderSize] = {};
    header[2] = 2; // uncompressed true colour
    // Low byte first: a width of 300 is stored as 44, then 1.
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 32;
    header[17] = 8; // eight alpha bits, origin bottom left
    const auto writePicture = [&header, pixels, width, height](File& file) {
        bool written = WriteTgaBytes(&file, header, kTgaHeaderSize);
        const int rowBytes = width * 4;
        // Starting at the last row in memory matches the bottom-left origin given in the header.
        // The offset is worked out in size_t because it can exceed an int: 30000 rows of 30000
        // pixels take 3.6 billion bytes. The first short write ends the loop and is reported
        // through the return value.
        for (int row = height - 1; row >= 0 && written; --row)
            written =
                WriteTgaBytes(&file, pixels + static_cast<size_t>(row) * static_cast<size_t>(rowBytes), rowBytes);
        return written;
    };
    const FileSystem::WriteResult result = FileSystem::Instance()->WriteReplacing(path, "wb", writePicture);
    if (result == FileSystem::WriteResult::kWritten)
        return true;
    if (result == FileSystem::WriteResult::kNotCreated)
    {
        DebugError("WriteTGA: could not open file %s\n", path);
        return false;
    }
    DebugError("WriteTGA: could not write file %s\n", path);
    return false;
}

bool LoadTGA(const char* path, unsigned char* pixels, int rasterWidth, int rasterHeight)
{
    DebugPrintf("  loadtga: %s %x\n", path, LogAddress(pixels));
    File* file = FileSystem::Instance()->Open(path, "rb", true);
    if (file == nullptr)
    {
        DebugError("LoadTGA: could not open file %s\n", path);
        return false;
    }
    unsigned char header[kTgaHeaderSize] = {};
    // Byte 1 must be 0 because a colour map would lie in front of the pixels, and the code below
    // does not skip one.
    if (file->read(header, kTgaHeaderSize) != kTgaHeaderSize || header[1] != 0 || header[2] != 2 || header[16] != 32)
    {
        DebugError("LoadTGA: %s is not an uncompressed 32-bit TGA\n", path);
        FileSystem::Instance()->Close(file);
        return false;
    }
    // Reverses the split made in WriteTGA: 44 and 1 give 44 + 256 = 300.
    const int width = header[12] | (header[13] << 8);
    const int height = header[14] | (header[15] << 8);
    DebugPrintf("  width: %d height: %d\n", width, height);
    // An image id, when there is one, lies between the header and the pixels.
    std::vector<unsigned char> row(std::max<size_t>(header[0], static_cast<size_t>(width) * 4));
    bool complete = header[0] == 0 || file->read(row.data(), header[0]) == header[0];
    const int rowBytes = width * 4;
    // Only the copy is narrowed; whole rows are still read, so that the next read starts on a row
    // boundary. A 256-pixel row going into a 128-pixel raster reads 1024 bytes and copies 512.
    const int copyBytes = std::min(width, rasterWidth) * 4;
    const int rows = std::min(height, rasterHeight);
    for (int r = 0; r < rows && complete; ++r)
    {
        complete = file->read(row.data(), rowBytes) == rowBytes;
        // In a raster 128 rows high, r = 0 lands in row 127. A row cut short is not copied, but
        // the rows before it stay in the raster even though the result is false.
        if (complete)
            std::copy_n(row.data(), copyBytes,
                        pixels + static_cast<size_t>(rasterHeight - 1 - r) * static_cast<size_t>(rasterWidth) * 4);
    }
    FileSystem::Instance()->Close(file);
    if (!complete)
        DebugError("LoadTGA: %s ends early\n", path);
    return complete;
}
