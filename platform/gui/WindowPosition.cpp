/*
 * Stores a window rectangle as one fixed block of bytes in a KeyStore and reads it back. Set and
 * Get touch only the object; Save and Load each open the store anew. Load accepts a block only if
 * its size and sum are right.
 */
#include "platform/gui/WindowPosition.h"

#include "platform/os/KeyStore.h"

#include <cstdint>
#include <vector>

namespace platform::gui
{
namespace
{
// Writes the lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
// Shifting the unsigned form keeps negative positions well defined.
void PutInt(uint8_t* out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt(const uint8_t* in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// Wraps like the 32-bit sum the value was written with.
int32_t CheckSum(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Added as unsigned because signed overflow is undefined in C++. For example, 10, 20, 300 and
    // 200 give 530.
    return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y) + static_cast<uint32_t>(width) +
                                static_cast<uint32_t>(height));
}
}

WindowPosition::WindowPosition(std::string valueName, std::string keyPath)
    : m_valueName(std::move(valueName)), m_keyPath(std::move(keyPath))
{
}

void WindowPosition::Set(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void WindowPosition::Get(int& x, int& y, int& width, int& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

bool WindowPosition::Save() const
{
    KeyStore store(m_keyPath);
    if (!store.IsOpen())
        return false;
    uint8_t bytes[kValueBytes];
    PutInt(bytes, m_x);
    PutInt(bytes + 4, m_y);
    PutInt(bytes + 8, m_width);
    PutInt(bytes + 12, m_height);
    PutInt(bytes + 16, CheckSum(m_x, m_y, m_width, m_height));
    return store.Write(m_valueName, bytes, sizeof(bytes));
}

bool WindowPosition::Load()
{
    KeyStore store(m_keyPath);
    std::vector<uint8_t> bytes;
    // The size must be checked before the GetInt calls, which read up to byte 19 without a bounds
    // check.
    if (!store.IsOpen() || !store.Read(m_valueName, bytes) || bytes.size() != kValueBytes)
        return false;
    const int32_t x = GetInt(bytes.data());
    const int32_t y = GetInt(bytes.data() + 4);
    const int32_t width = GetInt(bytes.data() + 8);
    const int32_t height = GetInt(bytes.data() + 12);
    if (GetInt(bytes.data() + 16) != CheckSum(x, y, width, height))
        return false;
    // Reached only after each check has passed, so a failed load keeps the rectangle set before.
    Set(x, y, width, height);
    return true;
}
}
