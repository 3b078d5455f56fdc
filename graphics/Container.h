#pragma once

class Object;

// A collection of objects it does not own.
class Container
{
public:
    virtual ~Container() = default;

    // False (and nothing changes) when the object is refused.
    virtual bool Add(Object* object) = 0;
    // False (and nothing changes) when the object is refused or not held.
    virtual bool Remove(Object* object) = 0;
    // Removes the first object until none is left or a removal fails.
    virtual void Clear();
    virtual bool IsEmpty() const { return Count() == 0; }
    virtual int Count() const = 0;
    // Null past the end.
    virtual Object* GetAt(int index) const = 0;
};
