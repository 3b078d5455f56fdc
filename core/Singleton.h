#pragma once

#include <new>

// One process-wide instance of T, built in static storage on first use and
// kept to the end of the process. First uses all happen on the main thread,
// so there is no locking.
template <typename T>
class Singleton
{
public:
    static T* Instance()
    {
        if (s_instance == nullptr)
        {
            alignas(T) static unsigned char storage[sizeof(T)];
            // Set before construction finishes would let a constructor see a
            // half-built instance; T's constructor must not call Instance().
            s_instance = ::new (static_cast<void*>(storage)) T();
        }
        return s_instance;
    }

    // Destroys the instance in place; the next Instance() builds a fresh one.
    // Nothing in the game calls it; tests use it to start from a clean state.
    static void DestroyInstance()
    {
        if (s_instance != nullptr)
            s_instance->~T();
    }

    static bool HasInstance() { return s_instance != nullptr; }

    virtual ~Singleton()
    {
        // Cleared first so a destroyed singleton is destroyed exactly once.
        s_instance = nullptr;
    }

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};
