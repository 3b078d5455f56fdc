#pragma once

class Serializer;

// The root of every named, parameter-bearing thing. Parameters are declared
// once in Serialize and serve settings files, editor dialogs and the remote
// editor alike.
class Object
{
public:
    Object() = default;
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    virtual void Serialize(Serializer& serializer, const char* section);

    // Stores a fresh copy of name, or no name for null.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }

private:
    char* m_name = nullptr;
};
