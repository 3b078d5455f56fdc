#pragma once

#include <string>

class Object;
struct Vector3;
struct Quaternion;
class Color;

// The parameter visitor: an object declares its parameters once, in
// Object::Serialize, as calls on a Serializer, and the same declaration then
// writes them, reads them or builds an editor dialog depending on which
// serializer is passed. Each typed entry takes the key and a pointer to the
// object's own variable: written out when writing, overwritten when reading;
// a value that is not found leaves the variable unchanged.
class Serializer
{
public:
    virtual ~Serializer() = default;

    virtual bool IsWriting() = 0;
    // Objects apply what they read (and react to changes) when this is true.
    virtual bool IsReading() { return !IsWriting(); }

    virtual void Quaternion(const char* key, ::Quaternion* value) = 0;
    virtual void Color(const char* key, ::Color* value) = 0;
    virtual void Vector(const char* key, Vector3* value) = 0;
    virtual void String(const char* key, std::string* value) = 0;
    virtual void Bool(const char* key, bool* value) = 0;
    virtual void Float(const char* key, float* value) = 0;
    virtual void Int(const char* key, int* value) = 0;
    // A nested object, which then describes itself.
    virtual void SerializeObject(const char* key, Object* object) = 0;
    virtual void BeginSection(const char* type, const char* name) = 0;
    virtual void EndSection() = 0;
    // A hint about the next entry for editor dialogs ("hide", "popup",
    // "changed", "angle", "filename [Label|*.ext]", "combobox [a][b]");
    // serializers that do not build dialogs ignore it.
    virtual void Hint(const char* /*hint*/, const char* /*argument*/) {}
};
