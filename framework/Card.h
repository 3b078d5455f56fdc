#pragma once

#include "core/Singleton.h"
#include "framework/BackupMemory.h"

#include <memory>

// The game cartridge: owns the save memory that the career code reads and
// writes its slots through.
class Card : public Singleton<Card>
{
public:
    Card();
    ~Card() override;

    EepromMemory* GetMemory() const { return m_memory.get(); }
    // False when the save could not be stored; the previous one is kept.
    bool Write(const void* buffer, int offset, int size) { return m_memory->Write(offset, buffer, size); }
    void Read(void* buffer, int offset, int size) { m_memory->Read(offset, buffer, size); }
    bool IsIdle() const { return m_memory->IsIdle(); }

private:
    std::unique_ptr<EepromMemory> m_memory;
};
