/*
 * Copies an element by running Serialize twice: the source writes its text into a memory block,
 * then the target reads that text. A null element, or a text too long for the last block tried,
 * gives false and leaves the target untouched.
 */
#include "scene/ElementCopyBySerialization.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/File.h"
#include "scene/GameElement.h"

namespace
{
constexpr int kFirstBlockSize = 5000;
// Doubling from 5000 reaches 40960000, the last size within this limit.
constexpr int kLargestBlockSize = 64 * 1024 * 1024;
constexpr const char* kSectionName = "blah";
}

bool ElementCopyBySerialization(GameElement* source, GameElement* target)
{
    if (source == nullptr || target == nullptr)
        return false;
    // The block does not grow while written to, so a text that fills it is
    // written again into one twice the size.
    for (int size = kFirstBlockSize; size <= kLargestBlockSize; size *= 2)
    {
        MemFile file;
        file.attach(new unsigned char[static_cast<size_t>(size)](), size, true);
        {
            AsciiSerializer writer(&file, true);
            source->Serialize(writer, kSectionName);
        }
        const int written = file.tell();
        if (file.eof() || written >= size)
            continue;
        // Only the bytes written are handed to the reader, so it does not meet the block's
        // zero-filled rest.
        file.seek(0, File::kSeekSet);
        MemFile text;
        unsigned char* block = new unsigned char[static_cast<size_t>(written)];
        file.read(block, written);
        text.attach(block, written, true);
        AsciiSerializer reader(&text, false);
        target->Serialize(reader, kSectionName);
        return true;
    }
    DebugError("ElementCopyBySerialization: the parameters of %s are longer than %d bytes\n",
               source->GetName() != nullptr ? source->GetName() : "(unnamed)", kLargestBlockSize);
    return false;
}
