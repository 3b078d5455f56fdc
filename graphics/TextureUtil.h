#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

#include <map>
#include <vector>

struct RwImage;
struct RwTexture;
struct RwTexDictionary;

// Saved palettes or pixels of textures, so recolouring can be undone.
class TextureBackup : public Object, public Singleton<TextureBackup>
{
public:
    // The first call saves the texture's palette (palettised rasters) or
    // pixels; every later call writes the saved copy back, converted when
    // the texture has since been given a raster of another pixel format.
    void BackupOrRestore(RwTexture* texture);
    // Drops the saved copy, e.g. before the texture is destroyed.
    void Forget(RwTexture* texture) { m_saved.erase(texture); }
    // Writes every saved copy back and forgets them all: a level ends with
    // its textures as they were loaded, and the next level's textures (which
    // may reuse the addresses) start without a stale copy.
    void RestoreAll();
    bool HasBackup(RwTexture* texture) const { return m_saved.count(texture) != 0; }

private:
    struct Saved
    {
        int format = 0; // the raster's format when saved
        std::vector<unsigned char> bytes;
    };
    std::map<RwTexture*, Saved> m_saved;
};

namespace RwTextureUtil
{
// Decided once from the pixels and remembered in the user-data array
// "is_transparent" (1 or 0), which also overrides the pixels.
bool IsRwTextureTransparent(RwTexture* texture);
void SetTransparent(RwTexture* texture, bool transparent);
} // namespace RwTextureUtil

namespace RwTexDictionaryUtil
{
void GetTextures(RwTexDictionary* dictionary, std::vector<RwTexture*>& list);
void GetAllDictionaries(std::vector<RwTexDictionary*>& list);
// Takes every texture out without destroying it.
void RemoveAllTextures(RwTexDictionary* dictionary);
void MoveTextures(RwTexDictionary* destination, RwTexDictionary* source);
void PrintContent(RwTexDictionary* dictionary);
} // namespace RwTexDictionaryUtil

// Hook for sorting a level dictionary by a list file before it is written;
// nothing needs it at present.
void PrepareTextureDictionary(RwTexDictionary* dictionary, const char* listFileName);

// Copies the source's pixels into the target where the mask pixel is all 0xFF
// (coloured pet and avatar textures).
void CopyTexturePixelsByMask(RwTexture* target, RwTexture* source, RwTexture* mask);
void CopyImagePixelsByMask(RwTexture* target, RwImage* source, RwImage* mask);
