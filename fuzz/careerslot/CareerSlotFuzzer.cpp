#include "core/FileSystem.h"
#include "framework/BinaryStream.h"
#include "framework/Card.h"
#include "fuzz/common/ScratchFolder.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A game root of this process's own with a small cat and dog catalogue, so
// that item counts of a slot can match. Runs side by side each write their
// own save files, and the folder goes when the process ends.
void PrepareGameRoot()
{
    const std::filesystem::path root = FuzzScratchFolder("careerslot");
    std::filesystem::create_directories(root / "Save");
    std::filesystem::create_directories(root / "data" / "pc" / "shared");
    std::ofstream(root / "data" / "pc" / "shared" / "items.xml")
        << "<Items><DogOnly><I id=\"Ball\"/><I id=\"Bone\"/></DogOnly>"
           "<CatOnly><I id=\"Mouse\"/></CatOnly><Both><I id=\"Basiccollar\" group=\"1\"/></Both></Items>\n";
    std::filesystem::current_path(root);
    FileSystem::Instance()->AddShortcut("<PP>", "data\\pc\\");
    FileSystem::Instance()->AddShortcut("<SP>", "Save\\");
}
}

// Loads arbitrary bytes as career slot 0. When the first byte is odd the
// magic number and checksum are made right, so the parser past them is
// reached too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        PrepareGameRoot();
        return true;
    }();
    (void)prepared;

    const int slotSize = GameData::GetSlotSize();
    std::vector<uint8_t> image(static_cast<size_t>(slotSize), 0);
    std::memcpy(image.data(), data, std::min(size, image.size()));
    if (size > 0 && (data[0] & 1) != 0)
    {
        BinaryStream stream(image.data(), slotSize);
        stream.WriteU32(GameData::kSlotMagic);
        const uint16_t checksum = stream.Crc16(12, -1);
        stream.SetPosition(8);
        stream.WriteU32(checksum);
    }
    Card::Instance()->Write(image.data(), GameData::GetSlotOffset(0), slotSize);

    GameData* career = GameData::Instance();
    career->NewGame();
    PetBehaviour::Instance()->Reset();
    GameData::SlotHeader header;
    career->ReadSlotHeader(&header, 0);
    career->IsSlotHeaderValid(header);
    career->ReadSlot(0);
    bool failed = false;
    if (career->Load(&failed))
        career->Save(1);
    career->FinishSave();
    return 0;
}
