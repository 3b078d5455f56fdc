#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

#include <string>
#include <vector>

struct RwRaster;
struct RwTexture;
struct RwTexDictionary;
class Serializer;

// A texture loaded by file name (and optional mask) through the renderer
// kit's texture read, so the current dictionary and the engine's read
// callback serve it.
class Texture : public Object
{
public:
    Texture() = default;
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void Serialize(Serializer& serializer, const char* name) override;

    // mask may be null or empty. True when a texture with a raster was read.
    bool Load(const char* path, const char* mask);
    bool Unload();

    RwRaster* GetRaster() const { return m_raster; }
    RwTexture* GetRwTexture() const { return m_texture; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetMaskPath() const { return m_maskPath; }

private:
    RwRaster* m_raster = nullptr;
    RwTexture* m_texture = nullptr;
    std::string m_name;
    std::string m_filePath;
    std::string m_maskPath;
};

// Owns every texture loaded by file name and the dictionaries read or made
// for the game. Holders keep plain pointers: a removed texture is gone for
// all of them.
class TextureManager : public Singleton<TextureManager>, public Object
{
public:
    TextureManager();
    ~TextureManager() override;

    void Serialize(Serializer& serializer, const char* name) override;

    // Remembers the current dictionary, which DeleteAll makes current again.
    bool Init();

    // The shared texture for file (and mask); a name ending in ".tga" that the
    // current dictionary holds without the extension is taken from there.
    Texture* GetTexture(const char* file, const char* mask, bool mipmap);
    Texture* CreateTexture(const char* file, const char* mask, bool mipmap);
    // mask null: any mask.
    Texture* FindTexture(const char* file, const char* mask) const;
    Texture* FindTextureByRaster(const RwRaster* raster) const;
    void RemoveTexture(Texture* texture);

    RwTexDictionary* NewDictionary();
    RwTexDictionary* ReadDictionary(const char* path, bool temporary);
    void AddDictionary(RwTexDictionary* dictionary, bool temporary);
    RwTexDictionary* WriteDictionary(const char* path);
    bool RemoveDictionary(RwTexDictionary* dictionary);
    bool RemoveTemporaryDictionaries();
    bool DeleteAll();

    const std::vector<Texture*>& GetTextures() const { return m_textures; }
    int GetDictionaryCount() const { return static_cast<int>(m_dictionaries.size()); }
    RwTexDictionary* GetSavedDictionary() const { return m_savedDictionary; }

private:
    struct DictionaryEntry
    {
        RwTexDictionary* dictionary = nullptr;
        bool temporary = false;
    };

    void DestroyEntry(size_t index);

    std::vector<Texture*> m_textures;
    RwTexDictionary* m_savedDictionary = nullptr;
    std::vector<DictionaryEntry> m_dictionaries;
};
