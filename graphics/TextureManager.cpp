/*
 * Loads textures by file name, shares them between callers and keeps the RenderWare texture
 * dictionaries they may come from. GetTexture trims the names and passes them to CreateTexture,
 * which searches the textures already held before it reads a new one. A dictionary that is read,
 * made or added becomes the current one, so later texture reads look there. Dictionaries go
 * through DestroyEntry, which walks the texture list, so that list must hold no deleted objects by
 * then. Init has to run before DeleteAll for the earlier dictionary to come back.
 */
#include "graphics/TextureManager.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/RenderWareFileSystem.h"
#include "core/Serializer.h"
#include "platform/rw/Rw.h"

#include <algorithm>

namespace
{

// The position after the later of the last "\" and "/", or 0.
size_t NameStart(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Cuts a trailing ".tga" (exact lower case) from a name longer than it.
bool CutTga(std::string& name)
{
    constexpr const char* kExtension = ".tga";
    if (name.size() > 4 && name.compare(name.size() - 4, 4, kExtension) == 0)
    {
        name.resize(name.size() - 4);
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Texture

Texture::~Texture()
{
    Unload();
}

bool Texture::Load(const char* path, const char* mask)
{
    std::string maskPath;
    std::string maskName;
    if (mask != nullptr && mask[0] != '\0')
    {
        // The kit gets only the mask's file name, but the full resolved path is kept as well,
        // because FindTexture compares whole mask paths.
        maskPath = FileSystem::Instance()->ResolvePath(mask);
        maskName = maskPath.substr(NameStart(maskPath));
    }

    std::string filePath = path != nullptr ? path : "";
    size_t nameStart = NameStart(filePath);
    std::string folder = filePath.substr(0, nameStart);
    std::string name = filePath.substr(nameStart);
    // The search path is a global setting of the kit and stays set after the load; a name without
    // a folder uses it as it stands.
    if (!folder.empty())
        RwImageSetPath(folder.c_str());

    // A reload must not leave the previous texture behind.
    Unload();
    m_texture = RwTextureRead(name.c_str(), maskName.empty() ? nullptr : maskName.c_str());
    m_raster = m_texture != nullptr ? RwTextureGetRaster(m_texture) : nullptr;
    // The names are stored even when the read failed, so the object still tells which files it was
    // asked for.
    m_name = name;
    m_filePath = filePath;
    m_maskPath = maskPath;
    return m_texture != nullptr && m_raster != nullptr;
}

bool Texture::Unload()
{
    // The pointers are cleared below, so a second call does nothing. DeleteAll relies on this: it
    // unloads a texture and then deletes it, and the destructor unloads again.
    if (m_texture != nullptr)
        RwTextureDestroy(m_texture);
    m_texture = nullptr;
    m_raster = nullptr;
    return true;
}

void Texture::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Texture", name);
    serializer.Hint("filename [Bitmap|*.bmp|All|*.*]", nullptr);
    serializer.String("filename", &m_filePath);
    serializer.Hint("filename [Bitmap|*.bmp|All|*.*]", nullptr);
    serializer.String("maskname", &m_maskPath);
    serializer.EndSection();
    // After reading, the strings name the new files while the kit objects still belong to the old
    // ones, so the texture is loaded again.
    if (serializer.IsReading())
    {
        std::string path = m_filePath;
        std::string mask = m_maskPath;
        Unload();
        Load(path.c_str(), mask.c_str());
    }
}

// ---------------------------------------------------------------------------
// TextureManager

TextureManager::TextureManager()
{
    // Room for 32 entries up front, not a limit.
    m_dictionaries.reserve(32);
}

TextureManager::~TextureManager()
{
    // Textures go first and the list is emptied, because DestroyEntry below looks at every texture
    // in it and would otherwise touch deleted objects.
    for (Texture* texture : m_textures)
        delete texture;
    m_textures.clear();
    while (!m_dictionaries.empty())
        DestroyEntry(m_dictionaries.size() - 1);
}

bool TextureManager::Init()
{
    m_savedDictionary = RwTexDictionaryGetCurrent();
    return true;
}

Texture* TextureManager::GetTexture(const char* file, const char* mask, bool mipmap)
{
    std::string fileName = file != nullptr ? file : "";
    std::string maskName = mask != nullptr ? mask : "";
    // "wall.tga" becomes "wall", but "wall.TGA" stays as it is.
    CutTga(fileName);
    CutTga(maskName);

    // A dictionary that holds the cut name serves it through the texture
    // read; otherwise the same cut (or uncut) names are loaded from files,
    // so one request is made either way.
    return CreateTexture(file != nullptr ? fileName.c_str() : nullptr, mask != nullptr ? maskName.c_str() : nullptr,
                         mipmap);
}

Texture* TextureManager::CreateTexture(const char* file, const char* mask, bool mipmap)
{
    // Both mipmap settings are global to the kit. They are saved here and put back at the single
    // exit, so a failed load does not change them for others.
    RwBool oldMipmapping = RwTextureGetMipmapping();
    RwBool oldAutoMipmapping = RwTextureGetAutoMipmapping();
    RwTextureSetMipmapping(mipmap);
    RwTextureSetAutoMipmapping(mipmap);

    FileSystem* fileSystem = FileSystem::Instance();
    // The resolved paths are the key a texture is shared by. Load resolves the mask once more
    // before storing it, so the lookup relies on a resolved path resolving to itself.
    std::string resolvedFile = fileSystem->ResolvePath(file != nullptr ? file : "");
    std::string resolvedMask = fileSystem->ResolvePath(mask != nullptr ? mask : "");

    // The mipmap choice is not part of the search: a texture found here keeps the setting it was
    // first loaded with. The mask passed is not null, so an empty one matches only textures
    // without a mask.
    Texture* texture = FindTexture(resolvedFile.c_str(), resolvedMask.c_str());
    if (texture == nullptr)
    {
        DebugPrintf("Create New Texture: %s %s\n", resolvedFile.c_str(), resolvedMask.c_str());
        texture = new Texture;
        if (texture->Load(resolvedFile.c_str(), resolvedMask.c_str()))
        {
            // Only a texture that loaded enters the list, and from then on the manager owns it.
            m_textures.push_back(texture);
        }
        else
        {
            DebugPrintf("Error creating texture: %s %s\n", resolvedFile.c_str(), resolvedMask.c_str());
            delete texture;
            texture = nullptr;
        }
    }

    RwTextureSetMipmapping(oldMipmapping);
    RwTextureSetAutoMipmapping(oldAutoMipmapping);
    return texture;
}

Texture* TextureManager::FindTexture(const char* file, const char* mask) const
{
    for (Texture* texture : m_textures)
    {
        // Paths are compared exactly, so a different letter case counts as a different texture.
        if (texture->GetFilePath() != (file != nullptr ? file : ""))
            continue;
        if (mask != nullptr && texture->GetMaskPath() != mask)
            continue;
        return texture;
    }
    return nullptr;
}

Texture* TextureManager::FindTextureByRaster(const RwRaster* raster) const
{
    for (Texture* texture : m_textures)
    {
        if (texture->GetRaster() == raster)
            return texture;
    }
    return nullptr;
}

void TextureManager::RemoveTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    // The search compares addresses only, so a pointer the manager does not hold is neither read
    // nor deleted.
    auto found = std::find(m_textures.begin(), m_textures.end(), texture);
    if (found == m_textures.end())
        return;
    m_textures.erase(found);
    delete texture;
}

RwTexDictionary* TextureManager::NewDictionary()
{
    RwTexDictionary* dictionary = RwTexDictionaryCreate();
    // Not temporary, so it outlives RemoveTemporaryDictionaries.
    AddDictionary(dictionary, false);
    return dictionary;
}

RwTexDictionary* TextureManager::ReadDictionary(const char* path, bool temporary)
{
    File* file = FileSystem::Instance()->Open(path != nullptr ? path : "", "rb");
    RwStream* stream = nullptr;
    if (file != nullptr)
    {
        RwStreamCustom* custom = MakeFileStream(file);
        stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, custom);
        // The stream owns the file only once it is open.
        if (stream == nullptr)
            custom->sfnclose(custom->data);
    }
    if (stream == nullptr)
    {
        DebugWarning("TextureManager::ReadDictionary - Could not read %s.\n", path != nullptr ? path : "");
        return nullptr;
    }

    RwTexDictionary* dictionary = nullptr;
    // This skips forward to the first dictionary chunk. A file that has none gives null without
    // the warning below.
    bool found = RwStreamFindChunk(stream, rwID_PITEXDICTIONARY, nullptr, nullptr);
    if (found)
        dictionary = RtPITexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);

    // A chunk that is there but cannot be read is a damaged file: say so,
    // as for one that cannot be opened.
    if (found && dictionary == nullptr)
        DebugWarning("TextureManager::ReadDictionary - Could not read %s.\n", path != nullptr ? path : "");
    if (dictionary != nullptr)
        AddDictionary(dictionary, temporary);
    return dictionary;
}

// The manager takes over the dictionary and destroys it later. The same one must not be added
// twice, since each entry is destroyed on its own.
void TextureManager::AddDictionary(RwTexDictionary* dictionary, bool temporary)
{
    if (dictionary == nullptr)
        return;
    m_dictionaries.push_back({dictionary, temporary});
    RwTexDictionarySetCurrent(dictionary);
}

RwTexDictionary* TextureManager::WriteDictionary(const char* path)
{
    std::string resolved = FileSystem::Instance()->ResolvePath(path != nullptr ? path : "");
    RwTexDictionary* current = RwTexDictionaryGetCurrent();
    // An empty file would read as no dictionary on every later start and,
    // being there, never be written again.
    if (current == nullptr)
    {
        DebugError("TextureManager::WriteDictionary: no current dictionary to write to %s\n", resolved.c_str());
        return nullptr;
    }
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, resolved.c_str());
    if (stream == nullptr)
    {
        DebugPrintf("could not write dictionary\n");
        return nullptr;
    }
    // The result is kept rather than acted on at once, because the stream must be closed before
    // the file can be removed.
    const bool written = RtPITexDictionaryStreamWrite(current, stream) != nullptr;
    // A dictionary the disk took only in part would be read as damaged on
    // every later start and never written again: it is removed instead.
    if (!RwStreamClose(stream, nullptr) || !written)
    {
        DebugError("TextureManager::WriteDictionary: could not write %s completely, it is removed\n",
                   resolved.c_str());
        FileSystem::Instance()->Remove(resolved);
        return nullptr;
    }
    return current;
}

void TextureManager::DestroyEntry(size_t index)
{
    // Copied out first, because the entry is erased before the dictionary is destroyed.
    RwTexDictionary* dictionary = m_dictionaries[index].dictionary;
    // A texture's kit object dies with its dictionary; let go of it first so
    // no holder is left with a dangling one.
    for (Texture* texture : m_textures)
    {
        if (texture->GetRwTexture() != nullptr && RwTextureGetDictionary(texture->GetRwTexture()) == dictionary)
            texture->Unload();
    }
    // Neither the kit nor m_savedDictionary may keep pointing at a destroyed dictionary. No other
    // one takes its place: there is no current dictionary until one is set or added.
    if (RwTexDictionaryGetCurrent() == dictionary)
        RwTexDictionarySetCurrent(nullptr);
    if (m_savedDictionary == dictionary)
        m_savedDictionary = nullptr;
    m_dictionaries.erase(m_dictionaries.begin() + static_cast<std::ptrdiff_t>(index));
    RwTexDictionaryDestroy(dictionary);
}

bool TextureManager::RemoveDictionary(RwTexDictionary* dictionary)
{
    for (size_t i = 0; i < m_dictionaries.size(); ++i)
    {
        if (m_dictionaries[i].dictionary == dictionary)
        {
            DestroyEntry(i);
            return true;
        }
    }
    return false;
}

bool TextureManager::RemoveTemporaryDictionaries()
{
    bool removed = false;
    // Runs from the back because DestroyEntry erases the entry and moves only those after it,
    // which have been visited. The test comes before the decrement: three entries give 2, 1, 0,
    // and an empty list gives no pass.
    for (size_t i = m_dictionaries.size(); i-- > 0;)
    {
        if (m_dictionaries[i].temporary)
        {
            DestroyEntry(i);
            removed = true;
        }
    }
    return removed;
}

bool TextureManager::DeleteAll()
{
    for (Texture* texture : m_textures)
    {
        DebugPrintf("Deleting texture: %s, %s\n", texture->GetFilePath().c_str(), texture->GetMaskPath().c_str());
        texture->Unload();
        delete texture;
    }
    m_textures.clear();
    // The dictionary remembered by Init becomes current before the others go. If it is itself in
    // the list, DestroyEntry clears both the current dictionary and m_savedDictionary.
    RwTexDictionarySetCurrent(m_savedDictionary);
    while (!m_dictionaries.empty())
        DestroyEntry(m_dictionaries.size() - 1);
    return true;
}

void TextureManager::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Texture Manager", name);
    // The number of textures is not stored: reading reloads the textures already in the list and
    // creates none.
    for (Texture* texture : m_textures)
    {
        serializer.Hint("popup", nullptr);
        serializer.SerializeObject(texture->GetName().c_str(), texture);
    }
    serializer.EndSection();
}
