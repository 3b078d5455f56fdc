#pragma once

#include "graphics/ImageTGA.h"
#include "graphics/RenderWareFileSystem.h"
#include "pet/Pet.h"
#include "platform/rw/RwImage.h"

// The career of the save-slot fixture that screen tests start from: the
// morning of the second day, the courtyard open, a healthy pet with its
// starting values. The fixture program writes it with the game's own slot
// code; tests that load it compare against these values.
namespace courtyard_career
{
constexpr int kSlot = 0;
constexpr const char* kPetName = "Biscuit";
constexpr int kBreed = 1;      // a retriever
constexpr int kCharacter = 0;  // the boy
constexpr int kDay = 1;
constexpr int kMusicVolume = 100;
constexpr int kSfxVolume = 127;
// The location that the career opens beyond a new one.
constexpr const char* kUnlockedLocation = "MainMenu";
// The save file of slot 0 under the "Save" folder.
constexpr const char* kSlotFileName = "PWSaveGame0080.bin";

// Loading the slot loads the career's pet model and skin by their "<PP>"
// names, as the game does: through the engine's file system, TGA included.
// Nothing draws them here, so the renderer itself need not run.
inline void StartPetLoading()
{
    RwInstallFileSystem();
    RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
}

inline void StopPetLoading()
{
    Pet::DestroyInstance();
    RwUninstallFileSystem();
}
}
