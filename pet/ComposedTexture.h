#pragma once

#include <memory>

class Model;
class Texture;

// A skin of its own for one model, into which colour variants are copied
// through masks. It is read apart from every dictionary, so changing its
// texels changes nothing else that uses the same picture.
class ComposedTexture
{
public:
    ComposedTexture();
    ~ComposedTexture();
    ComposedTexture(const ComposedTexture&) = delete;
    ComposedTexture& operator=(const ComposedTexture&) = delete;

    // Reads the skin; false (logged) when it cannot be read.
    bool Load(const char* path);
    // Copies the source's texels wherever the mask is white. A source or mask
    // that cannot be read, or whose size differs from the skin's, is logged
    // and left out.
    void Blend(const char* sourcePath, const char* maskPath);
    // Puts the skin on the model's first material.
    void ApplyTo(Model& model) const;
    // Takes the skin off the model's first material, then drops it.
    void Release(Model& model);

    Texture* Get() const { return m_texture.get(); }

private:
    std::unique_ptr<Texture> m_texture;
};
