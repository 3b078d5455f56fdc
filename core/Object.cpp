/*
 * Gives each object its own heap copy of its name, freed on destruction; copying goes through
 * SetName, which relies on m_name starting out null.
 */
#include "core/Object.h"

#include <cstring>

Object::Object(const Object& other)
{
    SetName(other.m_name);
}

Object& Object::operator=(const Object& other)
{
    if (this != &other)
        SetName(other.m_name);
    return *this;
}

Object::~Object()
{
    delete[] m_name;
}

void Object::Serialize(Serializer& /*serializer*/, const char* /*section*/)
{
}

void Object::SetName(const char* name)
{
    // Copy before freeing: name may point into the old name.
    char* copy = nullptr;
    if (name != nullptr)
    {
        const size_t length = std::strlen(name);
        copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
    }
    // Deleting null does nothing, which covers the first name set.
    delete[] m_name;
    m_name = copy;
}
