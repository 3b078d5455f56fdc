#pragma once

#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <map>
#include <memory>
#include <string>

class CameraController;
class NDSCamera;
class Sprite;
class Texture;
class XmlNode;
struct NDSImage;

// What a handheld state's scene file sets up: the camera, the directional
// lights, the material colours, the world transform, the named pictures
// (images and textures), the sprites cut from them and whether the mouse
// cursor shows. Loading a block again adds to what is there; names already
// present keep their first entry. Release gives every picture back.
class SceneDescription
{
public:
    // Far beyond any scene of the game; longer lists are cut (logged), and a
    // sprite with more frames is refused (logged).
    static constexpr int kMaxEntries = 1024;
    static constexpr int kMaxFrames = 1024;
    // The light mask has one bit per light of a block.
    static constexpr int kMaxLights = 16;
    static constexpr float kPi = 3.1415925f;
    static constexpr const char* kPictureFolder = "<PP>\\";

    SceneDescription();
    ~SceneDescription();
    SceneDescription(const SceneDescription&) = delete;
    SceneDescription& operator=(const SceneDescription&) = delete;

    // Reads the node's "Camera", "Lights", "Material", "WorldMatrix",
    // "Images", "Textures", "Sprites" and "MouseIcon" children, in this order;
    // a missing child is skipped.
    void Load(const XmlNode& node);
    // Deletes the sprites, then gives back the textures and the images.
    void Release();

    // The part of a scene file for the breed: "DogOnly" for 0-3, "CatOnly"
    // for 4-7; null when the file has none.
    static const XmlNode* FindBreedPart(const XmlNode& root, int breed);

    // The scene values of a node.
    static void ReadTransform(const XmlNode& node, Vector3& position, Quaternion& rotation);
    // "x" and "y", each held within SceneXml::kFarOff (logged).
    static void ReadPoint(const XmlNode& node, int out[2]);
    static void ReadPointF(const XmlNode& node, float out[2]);
    static Vector3 ReadVector(const XmlNode& node);
    static Color ReadColor(const XmlNode& node);
    // A controller by the node's "type": "Perspective", "Orientation" or
    // "Ortho"; null for none or another value.
    static std::unique_ptr<CameraController> ReadCameraController(const XmlNode& node);
    // A camera with the controllers of the "Projection" and "Orientation"
    // children (none for a missing child).
    static std::unique_ptr<NDSCamera> ReadCamera(const XmlNode& node);

    Texture* FindTexture(const std::string& name) const;
    NDSImage* FindImage(const std::string& name) const;
    // Loads the picture into the image table under the name, to be given back
    // by Release; null (logged) when the picture is missing or the name taken.
    NDSImage* AddImage(const std::string& name, const char* path);
    Sprite* FindSprite(const std::string& name) const;
    // Keeps a sprite the state made under the name, to be deleted by Release;
    // null (logged, the sprite deleted) when the sprite is null or the name taken.
    Sprite* AddSprite(const std::string& name, std::unique_ptr<Sprite> sprite);
    int GetTextureCount() const { return static_cast<int>(m_textures.size()); }
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int GetSpriteCount() const { return static_cast<int>(m_sprites.size()); }

    // 2^n - 1 after a "Lights" block of n lights.
    int lightMask = 0;
    Color emissive;
    Color ambient;
    Color diffuse;
    Color specular;
    Vector3 worldPosition;
    Quaternion worldRotation;
    bool mouseIcon = true;

private:
    void LoadCamera(const XmlNode& node);
    void LoadLights(const XmlNode& node);
    void LoadMaterial(const XmlNode& node);
    void LoadImages(const XmlNode& node);
    // shownPath: the path as the scene file gives it, for the log.
    NDSImage* InsertImage(const std::string& name, const char* path, const char* shownPath);
    void LoadTextures(const XmlNode& node);
    void LoadSprites(const XmlNode& node);
    std::unique_ptr<Sprite> CreateSprite(const XmlNode& entry) const;

    std::map<std::string, Texture*> m_textures;
    std::map<std::string, std::unique_ptr<NDSImage>> m_images;
    std::map<std::string, std::unique_ptr<Sprite>> m_sprites;
};
