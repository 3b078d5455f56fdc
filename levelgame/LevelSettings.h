#pragma once

#include "core/Vector3.h"

#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <vector>

class Cast;
class GameElement;
class Object;

// The settings files of the engine-level states: one text file per cast,
// holding each member's parameters in the settings text format, one block
// after the other:
//
//   # ------------------------------------------------ Fog
//   OBJECT START                     (DYNAMIC OBJECT START for a game element
//   class type: "class Fog"           made at run time)
//   [Fog] "Fog"
//   { ... }
//
// The level state and the menu state read them with small differences, which
// LoadOptions carries, so that both run the one reader and writer.
namespace LevelSettings
{
struct LoadOptions
{
    // Reads a copy of the whole file held in memory (the level state) or the
    // file itself (the menu state).
    bool inMemory = true;
    // Object names of the file against member names: the level state ignores
    // case, the menu state does not.
    bool caseSensitiveNames = false;
    // The state named in the log lines ("GamePW", "GamePWMenu").
    const char* owner = "GamePW";
    // Logs "<owner>::LoadSettings <folder> <file>" before opening.
    bool announce = false;
    // Called for each block marked dynamic, with the block's class text
    // ("class GeParticleSystem") and object name, before the block is applied,
    // so that an element it creates in the cast being loaded gets its values
    // in the same pass. May be empty.
    std::function<void(const std::string& classText, const std::string& name)> createDynamic;
};

// Applies folder + file to the members of the cast whose names the file's
// blocks carry; every member of a name receives the block. A file that cannot
// be opened leaves the cast as it is, without a message.
void Load(Cast* cast, const std::string& folder, const std::string& file, const LoadOptions& options);

// Writes the cast beside the file, then moves the present file aside to
// "<file> <local time>.txt" and the new one into its place. On success
// appends "    <file>\n" to savedFiles when given. False, with an error
// logged, when the file could not be created or written; the file is then
// left as it was.
bool Save(Cast* cast, const std::string& folder, const std::string& file, std::string* savedFiles);
// The backup path of a settings file saved at the given local time.
std::string BackupPath(const std::string& path, std::time_t when);

// Writes one object's parameters under name into a scratch file; false when
// the file cannot be written, and the previous copy is then kept.
bool Copy(const std::string& file, Object* object, const char* name);
// Reads the first block of the scratch file into the object, whatever name the
// block carries. False, with nothing applied, when the file cannot be read or
// holds an object of another class.
bool Paste(const std::string& file, Object* object);

// The class name of a class text ("class Fog" -> "Fog"); false when the text
// does not carry the "class " prefix.
bool ClassNameOf(const std::string& classText, std::string* className);

// Renames a member of the cast of level objects, keeping the old name's branch
// ("Lamps|" of "Lamps|Lamp_1"). Another member already bearing the resulting
// name refuses the rename with the alert "name not unique" and answers false.
// An object that is not a member keeps its name and answers true.
bool RenameObject(Cast* objects, Object* object, const char* newName);

// The n-th nearest (0 the nearest) of the elements lying within 2 units of the
// line through origin along direction, measured from the origin to the
// element's foot on the line; null when fewer lie there.
GameElement* PickObjectOnRay(const std::vector<GameElement*>& elements, const Vector3& origin,
                             const Vector3& direction, int n);

// One branch of the objects browser: a cast and the name it is shown under.
struct CastBranch
{
    const char* cast;
    const char* display;
};

// The cast of that name, or null; unlike CastManager::GetCast it leaves no
// empty entry behind for a name that has none.
Cast* FindCast(const char* name);

// Clears the browser's tree and lists the casts in the given order. A cast
// that does not exist is left out. Browser is the objects browser (ClearTree,
// AddCastToTree); the developer tools build apart from the level game.
template <typename Browser>
void RebuildBrowser(Browser& browser, std::span<const CastBranch> branches)
{
    browser.ClearTree();
    for (const CastBranch& branch : branches)
    {
        if (Cast* cast = FindCast(branch.cast))
            browser.AddCastToTree(cast, branch.display);
    }
}
}
