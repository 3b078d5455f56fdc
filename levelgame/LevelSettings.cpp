#include "levelgame/LevelSettings.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/String.h"
#include "graphics/Cast.h"
#include "graphics/RenderWareFileSystem.h"
#include "scene/GameElement.h"

#include <cstring>
#include <functional>
#include <memory>

namespace
{
constexpr const char* kObjectStart = "OBJECT START";
constexpr const char* kDynamicObjectStart = "DYNAMIC OBJECT START";
constexpr const char* kClassPrefix = "class ";
constexpr const char* kAnyName = "***BADHACK***";
// Lines longer than this are read in pieces, and a piece never starts a block.
constexpr int kLineBufferSize = 1000;
constexpr float kPickRadius = 2.0f;

bool NamesMatch(const std::string& a, const std::string& b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    std::string lowerA = a;
    std::string lowerB = b;
    String::MakeLower(lowerA);
    String::MakeLower(lowerB);
    return lowerA == lowerB;
}

// The file to read, either the file itself or a copy of it in memory.
File* OpenForLoading(const std::string& path, bool inMemory)
{
    FileSystem* fileSystem = FileSystem::Instance();
    if (!inMemory)
        return fileSystem->OpenReadText(path, true);
    File* file = fileSystem->OpenRead(path, true);
    if (file == nullptr)
        return nullptr;
    const int size = file->size();
    auto buffer = std::make_unique<unsigned char[]>(static_cast<size_t>(size > 0 ? size : 1));
    const int read = size > 0 ? file->read(buffer.get(), size) : 0;
    fileSystem->Close(file);
    return CreateMemFile(buffer.release(), read);
}

void CloseLoaded(File* file, bool inMemory)
{
    if (inMemory)
    {
        file->close();
        delete file;
        return;
    }
    FileSystem::Instance()->Close(file);
}

// True when the line opens a block; dynamic tells which kind.
bool IsBlockStart(const char* line, bool* dynamic)
{
    if (std::strncmp(line, kDynamicObjectStart, std::strlen(kDynamicObjectStart)) == 0)
    {
        *dynamic = true;
        return true;
    }
    if (std::strncmp(line, kObjectStart, std::strlen(kObjectStart)) == 0)
    {
        *dynamic = false;
        return true;
    }
    return false;
}

bool DiskFileExists(const std::string& path)
{
    File* file = FileSystem::Instance()->Open(path, "rb", false);
    if (file == nullptr)
        return false;
    FileSystem::Instance()->Close(file);
    return true;
}

// Moves the present file aside and answers the backup's name, or "" when
// there was none to move. Two saves within one second share the backup name:
// the first backup (the file as it was before the first save) is kept and the
// second save overwrites its file without one.
std::string BackUp(const std::string& path)
{
    if (!DiskFileExists(path))
        return "";
    const std::string backup = LevelSettings::BackupPath(path, std::time(nullptr));
    if (DiskFileExists(backup) || !FileSystem::Instance()->Rename(path, backup))
    {
        DebugWarning("SaveSettings: could not back up %s as %s\n", path.c_str(), backup.c_str());
        return "";
    }
    return backup;
}

// Writes a text file beside its place and moves it there only once the disk
// has taken all of it: a failed write (a full disk, a folder in the way)
// leaves the file that was there as it was. backUp moves the present file
// aside first, and back again when the new one cannot take its place.
FileSystem::WriteResult WriteReplacing(const std::string& path, bool backUp, const std::function<void(File&)>& write)
{
    FileSystem* fileSystem = FileSystem::Instance();
    std::string backup;
    const auto writeAll = [&write](File& file) {
        write(file);
        return true;
    };
    const auto setAside = [&backup, &path] { backup = BackUp(path); };
    const FileSystem::WriteResult result =
        fileSystem->WriteReplacing(path, "w", writeAll, backUp ? std::function<void()>(setAside) : nullptr);
    if (result == FileSystem::WriteResult::kNotMoved && !backup.empty())
        fileSystem->Rename(backup, path);
    return result;
}
}

namespace LevelSettings
{
void Load(Cast* cast, const std::string& folder, const std::string& file, const LoadOptions& options)
{
    const char* owner = options.owner != nullptr ? options.owner : "";
    if (options.announce)
        DebugPrintf("%s::LoadSettings %s %s\n", owner, folder.c_str(), file.c_str());
    if (cast == nullptr)
        return;
    File* input = OpenForLoading(folder + file, options.inMemory);
    if (input == nullptr)
        return;

    char line[kLineBufferSize];
    while (!input->eof())
    {
        line[0] = '\0';
        input->readLine(line, sizeof(line));
        bool dynamic = false;
        if (!IsBlockStart(line, &dynamic))
            continue;

        const int blockStart = input->tell();
        line[0] = '\0';
        input->readLine(line, sizeof(line));
        const std::string classText = String::FirstQuoted(line);
        line[0] = '\0';
        input->readLine(line, sizeof(line));
        const std::string name = String::FirstQuoted(line);
        input->seek(blockStart, File::kSeekSet);

        if (dynamic && options.createDynamic)
            options.createDynamic(classText, name);

        int blockEnd = -1;
        for (int i = 0; i < cast->GetMemberCount(); ++i)
        {
            CastMember* member = cast->GetMember(i);
            const std::string memberName = member->GetName();
            if (!NamesMatch(memberName, name, options.caseSensitiveNames))
                continue;
            input->seek(blockStart, File::kSeekSet);
            AsciiSerializer reader(input, false);
            // Under the block's own spelling: the reader matches section names
            // exactly, and the member may differ from the block in case only.
            reader.SerializeObject(name.c_str(), member->GetObject());
            blockEnd = input->tell();
        }
        if (blockEnd < 0)
        {
            DebugPrintf("LoadSettings: Object %s not found\n", name.c_str());
            input->seek(blockStart, File::kSeekSet);
        }
        else
        {
            input->seek(blockEnd, File::kSeekSet);
        }
    }
    CloseLoaded(input, options.inMemory);
    DebugPrintf("%s::LoadSettings ok\n", owner);
}

std::string BackupPath(const std::string& path, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H-%M-%S", &local);
    return path + " " + stamp + ".txt";
}

bool Save(Cast* cast, const std::string& folder, const std::string& file, std::string* savedFiles)
{
    const std::string path = folder + file;
    if (cast == nullptr)
    {
        DebugError("Could not save settings to %s\n", path.c_str());
        return false;
    }
    const auto writeCast = [cast](File& output) {
        for (int i = 0; i < cast->GetMemberCount(); ++i)
        {
            CastMember* member = cast->GetMember(i);
            const std::string name = member->GetName();
            output.printf("# ------------------------------------------------ %s\n", name.c_str());
            output.printf("%s\n", member->GetFlag() ? kDynamicObjectStart : kObjectStart);
            AsciiSerializer writer(&output, true);
            writer.SerializeObject(name.c_str(), member->GetObject());
        }
    };
    const FileSystem::WriteResult result = WriteReplacing(path, true, writeCast);
    if (result != FileSystem::WriteResult::kWritten)
    {
        if (result == FileSystem::WriteResult::kNotCreated)
            DebugError("Could not save settings to %s\n", path.c_str());
        else
            DebugError("Could not finish writing settings to %s, the file is left as it was\n", path.c_str());
        return false;
    }
    if (savedFiles != nullptr)
        *savedFiles += "    " + file + "\n";
    return true;
}

bool Copy(const std::string& file, Object* object, const char* name)
{
    if (object == nullptr)
        return false;
    const auto writeObject = [object, name](File& output) {
        AsciiSerializer writer(&output, true);
        writer.SerializeObject(name != nullptr ? name : "", object);
    };
    // A copy the disk took only in part would be pasted later as a whole one.
    const FileSystem::WriteResult result = WriteReplacing(file, false, writeObject);
    if (result != FileSystem::WriteResult::kWritten && result != FileSystem::WriteResult::kNotCreated)
        DebugError("Could not write the copied settings to %s, the previous copy is kept\n", file.c_str());
    return result == FileSystem::WriteResult::kWritten;
}

bool Paste(const std::string& file, Object* object)
{
    if (object == nullptr)
        return false;
    File* input = FileSystem::Instance()->OpenReadText(file, false);
    if (input == nullptr)
        return false;
    // The reader takes any key it finds, so another class's values would
    // land in whatever parameters share their names.
    char line[kLineBufferSize] = {};
    input->readLine(line, sizeof(line));
    const std::string copied = String::FirstQuoted(line);
    const std::string target = AsciiSerializer::ClassText(*object);
    const bool fits = copied == target;
    if (fits)
    {
        input->seek(0, File::kSeekSet);
        AsciiSerializer reader(input, false);
        reader.SerializeObject(kAnyName, object);
    }
    else
    {
        DebugPrintf("PasteSettings: the copied \"%s\" does not fit \"%s\"\n", copied.c_str(), target.c_str());
    }
    FileSystem::Instance()->Close(input);
    return fits;
}

bool ClassNameOf(const std::string& classText, std::string* className)
{
    const size_t prefixLength = std::strlen(kClassPrefix);
    if (classText.compare(0, prefixLength, kClassPrefix) != 0)
        return false;
    if (className != nullptr)
        *className = classText.substr(prefixLength);
    return true;
}

bool RenameObject(Cast* objects, Object* object, const char* newName)
{
    if (object == nullptr || newName == nullptr)
        return false;
    const std::string oldName = object->GetName() != nullptr ? object->GetName() : "";
    const size_t bar = oldName.rfind('|');
    const std::string result = (bar == std::string::npos ? std::string() : oldName.substr(0, bar + 1)) + newName;

    bool isMember = false;
    bool refused = false;
    const int count = objects != nullptr ? objects->GetMemberCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        CastMember* member = objects->GetMember(i);
        if (member->GetObject() == object)
            isMember = true;
        else if (!refused && member->GetName() == result)
            refused = true;
    }
    if (refused)
    {
        DebugAlert("name not unique");
        return false;
    }
    if (isMember)
        object->SetName(result.c_str());
    return true;
}

GameElement* PickObjectOnRay(const std::vector<GameElement*>& elements, const Vector3& origin,
                             const Vector3& direction, int n)
{
    const float lengthSquared = direction.LengthSquared();
    // A ray without a direction has no line to pick along.
    if (n < 0 || lengthSquared <= 0.0f)
        return nullptr;
    struct Hit
    {
        GameElement* element;
        float distance;
    };
    std::vector<Hit> hits;
    for (GameElement* element : elements)
    {
        if (element == nullptr)
            continue;
        const Vector3& position = *element->GetPosition();
        const float t = (position - origin).Dot(direction) / lengthSquared;
        const Vector3 foot = origin + direction * t;
        if ((position - foot).Length() < kPickRadius)
            hits.push_back({element, (origin - foot).Length()});
    }
    if (static_cast<int>(hits.size()) < n + 1)
        return nullptr;
    // Equal distances keep the elements' list order.
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (size_t i = 0; i + 1 < hits.size(); ++i)
        {
            if (hits[i + 1].distance < hits[i].distance)
            {
                std::swap(hits[i], hits[i + 1]);
                swapped = true;
            }
        }
    }
    return hits[static_cast<size_t>(n)].element;
}

Cast* FindCast(const char* name)
{
    if (name == nullptr)
        return nullptr;
    CastManager* casts = CastManager::Instance();
    for (int i = 0; i < casts->GetCastCount(); ++i)
    {
        const char* castName = casts->GetCastName(i);
        if (castName != nullptr && std::strcmp(castName, name) == 0)
            return casts->GetCastByIndex(i);
    }
    return nullptr;
}
}
