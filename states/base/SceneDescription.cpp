/*
 * Turns a scene file's XML into live objects: camera and lights go to their global managers, while
 * colours, transform and the named picture and sprite tables stay in this object. Load runs the
 * blocks in a fixed order, because sprites are built from images and textures that must already be
 * in the tables. A bad picture or sprite entry is logged and skipped, so the rest of the scene
 * still loads. The tables own what they hold, and the Find methods lend out pointers that are good
 * until Release, which the destructor also calls.
 */
#include "states/base/SceneDescription.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/NDSCamera.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSImage.h"
#include "framework/OrientationController.h"
#include "framework/ProjectionControllers.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "states/base/SceneXml.h"

#include <cmath>
#include <vector>

namespace
{
// Brings a 0 to 255 channel to the 0 to 1 range: 51 becomes 0.2.
constexpr float kColourScale = 1.0f / 255.0f;

// A number that places or cuts a picture on the screen: one far beyond any
// screen is held at the bound (logged), so that laying out frames from it
// and measuring a touch from it stay in range.
int ReadPlace(const XmlNode& node, const char* name, int defaultValue = 0)
{
    return SceneXml::ReadBoundedInt(node, name, "SceneDescription", defaultValue);
}

float Radians(float degrees)
{
    return degrees * SceneDescription::kPi / 180.0f;
}

// A block's children, cut to the bound (logged).
int BoundedChildCount(const XmlNode& node, int limit, const char* what)
{
    // Callers loop up to the returned count, so it must not exceed the real number of children; a
    // short list therefore returns its own count, not the limit.
    const int count = node.GetChildCount();
    if (count <= limit)
        return count;
    DebugError("SceneDescription: \"%s\" lists %d entries, only the first %d are read\n", what, count, limit);
    return limit;
}

std::unique_ptr<CameraController> ReadPerspective(const XmlNode& node)
{
    auto controller = std::make_unique<PerspectiveController>();
    controller->SetFieldOfView(SceneXml::ReadFloat(node, "fov", 20.0f));
    controller->SetAspect(SceneXml::ReadFloat(node, "aspect", 1.333f));
    controller->SetClipPlanes(SceneXml::ReadFloat(node, "nearClip", 1.0f), SceneXml::ReadFloat(node, "farClip", 256.0f));
    return controller;
}

// The angles are handed to the controller as the file gives them, without the conversion to
// radians that ReadTransform makes.
std::unique_ptr<CameraController> ReadOrientation(const XmlNode& node)
{
    auto controller = std::make_unique<OrientationController>();
    controller->SetAngles(SceneXml::ReadFloat(node, "angleX"), SceneXml::ReadFloat(node, "angleY"),
                          SceneXml::ReadFloat(node, "angleZ"));
    const Vector3 position = SceneDescription::ReadVector(node);
    controller->SetPosition(position.x, position.y, position.z);
    return controller;
}

// The view box can be given by its four edges or by its size. Edges are read first, and a size
// then replaces its pair, so "height" wins over "top" and "bottom", and "width" over "left" and
// "right".
std::unique_ptr<CameraController> ReadOrtho(const XmlNode& node)
{
    auto controller = std::make_unique<OrthoController>();
    float top = SceneXml::ReadFloat(node, "top", 16.0f);
    float bottom = SceneXml::ReadFloat(node, "bottom", -16.0f);
    float left = SceneXml::ReadFloat(node, "left", -16.0f);
    float right = SceneXml::ReadFloat(node, "right", 16.0f);
    if (node.HasAttribute("height"))
    {
        // A size is centred on the axis: a height of 24 gives top 12 and bottom -12.
        top = SceneXml::ReadFloat(node, "height") / 2.0f;
        bottom = -top;
    }
    if (node.HasAttribute("width"))
    {
        right = SceneXml::ReadFloat(node, "width") / 2.0f;
        left = -right;
    }
    controller->SetTopBottom(top, bottom);
    controller->SetLeftRight(left, right);
    controller->SetClipPlanes(SceneXml::ReadFloat(node, "near", 1.0f), SceneXml::ReadFloat(node, "far", 256.0f));
    return controller;
}
}

SceneDescription::SceneDescription() = default;

// The texture table holds plain pointers, which the map would drop without giving the textures
// back, so the release has to be explicit.
SceneDescription::~SceneDescription()
{
    Release();
}

// Images and textures must come before sprites, since CreateSprite looks its picture up by name. A
// child that is missing leaves the values of an earlier Load untouched.
void SceneDescription::Load(const XmlNode& node)
{
    if (const XmlNode* camera = node.FindChild("Camera"))
        LoadCamera(*camera);
    if (const XmlNode* lights = node.FindChild("Lights"))
        LoadLights(*lights);
    if (const XmlNode* material = node.FindChild("Material"))
        LoadMaterial(*material);
    if (const XmlNode* world = node.FindChild("WorldMatrix"))
    {
        if (const XmlNode* matrix = world->FindChild("Matrix"))
            ReadTransform(*matrix, worldPosition, worldRotation);
    }
    if (const XmlNode* images = node.FindChild("Images"))
        LoadImages(*images);
    if (const XmlNode* textures = node.FindChild("Textures"))
        LoadTextures(*textures);
    if (const XmlNode* sprites = node.FindChild("Sprites"))
        LoadSprites(*sprites);
    // The cursor shows only if "disabled" is 0. A "MouseIcon" child without that attribute hides
    // it, because the default is 1; with no such child the flag stays as it was.
    if (const XmlNode* mouse = node.FindChild("MouseIcon"))
        mouseIcon = SceneXml::ReadInt(*mouse, "disabled", 1) == 0;
}

// Sprites go first because they were built on the pictures released after them. The tables end up
// empty, so a second call, such as the destructor's after an explicit one, does nothing. Colours,
// transform, light mask and camera are not reset.
void SceneDescription::Release()
{
    m_sprites.clear();
    for (auto& [name, texture] : m_textures)
        TextureManager::Instance()->RemoveTexture(texture);
    m_textures.clear();
    for (auto& [name, image] : m_images)
        image->Release();
    m_images.clear();
}

const XmlNode* SceneDescription::FindBreedPart(const XmlNode& root, int breed)
{
    constexpr int kFirstCatBreed = 4;
    constexpr int kBreedCount = 8;
    if (breed >= 0 && breed < kFirstCatBreed)
        return root.FindChild("DogOnly");
    if (breed >= kFirstCatBreed && breed < kBreedCount)
        return root.FindChild("CatOnly");
    return nullptr;
}

// Overwrites both outputs. The file's angles are in degrees and are converted here, so 90 goes in
// as about 1.5708.
void SceneDescription::ReadTransform(const XmlNode& node, Vector3& position, Quaternion& rotation)
{
    position = ReadVector(node);
    // The angles go in as X, Y, Z, the order the scene files have always
    // been written for.
    rotation = QuaternionFromEuler(Radians(SceneXml::ReadFloat(node, "angleX")),
                                   Radians(SceneXml::ReadFloat(node, "angleY")),
                                   Radians(SceneXml::ReadFloat(node, "angleZ")));
}

void SceneDescription::ReadPoint(const XmlNode& node, int out[2])
{
    out[0] = ReadPlace(node, "x");
    out[1] = ReadPlace(node, "y");
}

void SceneDescription::ReadPointF(const XmlNode& node, float out[2])
{
    out[0] = SceneXml::ReadFloat(node, "x");
    out[1] = SceneXml::ReadFloat(node, "y");
}

Vector3 SceneDescription::ReadVector(const XmlNode& node)
{
    return Vector3(SceneXml::ReadFloat(node, "x"), SceneXml::ReadFloat(node, "y"), SceneXml::ReadFloat(node, "z"));
}

// Alpha is not read from the node: each colour comes out with alpha 1.
Color SceneDescription::ReadColor(const XmlNode& node)
{
    return Color(static_cast<float>(SceneXml::ReadInt(node, "red")) * kColourScale,
                 static_cast<float>(SceneXml::ReadInt(node, "green")) * kColourScale,
                 static_cast<float>(SceneXml::ReadInt(node, "blue")) * kColourScale, 1.0f);
}

std::unique_ptr<CameraController> SceneDescription::ReadCameraController(const XmlNode& node)
{
    const std::string& type = node.GetAttribute("type");
    if (type == "Perspective")
        return ReadPerspective(node);
    if (type == "Orientation")
        return ReadOrientation(node);
    if (type == "Ortho")
        return ReadOrtho(node);
    return nullptr;
}

// Each controller is released from its unique_ptr as it is handed to the camera. A child whose
// "type" is unknown passes null on.
std::unique_ptr<NDSCamera> SceneDescription::ReadCamera(const XmlNode& node)
{
    auto camera = std::make_unique<NDSCamera>();
    if (const XmlNode* projection = node.FindChild("Projection"))
        camera->SetProjectionController(ReadCameraController(*projection).release());
    if (const XmlNode* orientation = node.FindChild("Orientation"))
        camera->SetOrientationController(ReadCameraController(*orientation).release());
    return camera;
}

// The camera is updated with no time passed and applied at once, so the new view is in force when
// Load goes on, without waiting for a frame.
void SceneDescription::LoadCamera(const XmlNode& node)
{
    NDSCameraManager* manager = NDSCameraManager::Instance();
    manager->SetCamera(ReadCamera(node).release());
    manager->GetCamera()->Update(0.0f);
    manager->GetCamera()->Apply();
}

// The mask starts again at 0, so it describes the latest block only. Each light shifts in one more
// set bit: three lights give 1, 3, then 7, and the limit of 16 gives 65535.
void SceneDescription::LoadLights(const XmlNode& node)
{
    lightMask = 0;
    const int count = BoundedChildCount(node, kMaxLights, "Lights");
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& light = *node.GetChild(i);
        lightMask = lightMask * 2 + 1;
        // Builds a quaternion from an axis and an angle, which takes half the angle. 90 degrees
        // about the y axis gives about (0.707, 0, 0.707, 0). The axis is used as written, so it
        // has to be of unit length for a unit rotation.
        const float half = SceneXml::ReadFloat(light, "angle") * kPi / 180.0f / 2.0f;
        const float s = std::sin(half);
        const Quaternion rotation(std::cos(half), s * SceneXml::ReadFloat(light, "xaxis"),
                                  s * SceneXml::ReadFloat(light, "yaxis"), s * SceneXml::ReadFloat(light, "zaxis"));
        GraphicsManager::Instance()->AddDirectionalLight(rotation, ReadColor(light));
    }
}

// A colour whose child is missing keeps its value. The tag strings, "Emmisive" included, must
// match the scene file's spelling exactly.
void SceneDescription::LoadMaterial(const XmlNode& node)
{
    if (const XmlNode* colour = node.FindChild("Emmisive"))
        emissive = ReadColor(*colour);
    if (const XmlNode* colour = node.FindChild("Ambient"))
        ambient = ReadColor(*colour);
    if (const XmlNode* colour = node.FindChild("Diffuse"))
        diffuse = ReadColor(*colour);
    if (const XmlNode* colour = node.FindChild("Specular"))
        specular = ReadColor(*colour);
}

void SceneDescription::LoadImages(const XmlNode& node)
{
    const int count = BoundedChildCount(node, kMaxEntries, "Images");
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& entry = *node.GetChild(i);
        const std::string& path = entry.GetAttribute("path");
        // The file's paths are relative to the picture folder, so the folder is put in front for
        // loading while the log keeps the short form. AddImage, in contrast, uses its path as
        // given.
        InsertImage(entry.GetAttribute("name"), (kPictureFolder + path).c_str(), path.c_str());
    }
}

NDSImage* SceneDescription::AddImage(const std::string& name, const char* path)
{
    return InsertImage(name, path, path);
}

NDSImage* SceneDescription::InsertImage(const std::string& name, const char* path, const char* shownPath)
{
    // Checked before loading, so a repeated name costs no load and the first picture stays.
    if (m_images.count(name) != 0)
    {
        DebugPrintf("\nImage '%s' already loaded! Skipped loading.", name.c_str());
        return nullptr;
    }
    std::unique_ptr<NDSImage> image(NDSImage::Create(path));
    // An image without a texture never enters the table; the unique_ptr deletes it on return.
    if (image->texture == nullptr)
    {
        DebugError("SceneDescription: image '%s' ('%s') could not be loaded\n", name.c_str(), shownPath);
        return nullptr;
    }
    // Taken before the move, which leaves the unique_ptr empty. The table owns the image from here
    // on.
    NDSImage* added = image.get();
    m_images[name] = std::move(image);
    DebugPrintf("\nLoaded image '%s'('%s').", name.c_str(), shownPath);
    return added;
}

void SceneDescription::LoadTextures(const XmlNode& node)
{
    const int count = BoundedChildCount(node, kMaxEntries, "Textures");
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& entry = *node.GetChild(i);
        const std::string& name = entry.GetAttribute("name");
        const std::string& path = entry.GetAttribute("path");
        // This has to come before GetTexture: each texture in the table stands for one successful
        // request, which Release answers with one RemoveTexture. Overwriting an entry would lose
        // the earlier one.
        if (m_textures.count(name) != 0)
        {
            DebugPrintf("\nTexture '%s' already loaded! Skipped loading.", name.c_str());
            continue;
        }
        Texture* texture = TextureManager::Instance()->GetTexture((kPictureFolder + path).c_str(), nullptr, false);
        if (texture == nullptr)
        {
            DebugError("SceneDescription: texture '%s' ('%s') could not be loaded\n", name.c_str(), path.c_str());
            continue;
        }
        m_textures[name] = texture;
        DebugPrintf("\nLoaded texture '%s'('%s').", name.c_str(), path.c_str());
    }
}

void SceneDescription::LoadSprites(const XmlNode& node)
{
    const int count = BoundedChildCount(node, kMaxEntries, "Sprites");
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& entry = *node.GetChild(i);
        const std::string& name = entry.GetAttribute("name");
        if (m_sprites.count(name) != 0)
        {
            DebugPrintf("\nSprite '%s' already loaded! Skipped loading.", name.c_str());
            continue;
        }
        // Null needs no message here, as CreateSprite has already logged the reason.
        std::unique_ptr<Sprite> sprite = CreateSprite(entry);
        if (sprite == nullptr)
            continue;
        m_sprites[name] = std::move(sprite);
        DebugPrintf("\nCreated sprite '%s'.", name.c_str());
    }
}

// Works in stages: find the picture, settle rectangle and frame size, settle the frame count, then
// build by a position list or by an even strip. It only reads the tables; storing the result is
// left to LoadSprites.
std::unique_ptr<Sprite> SceneDescription::CreateSprite(const XmlNode& entry) const
{
    const std::string& name = entry.GetAttribute("name");
    const bool isImage = entry.GetTag() == "ImageSprite";
    if (!isImage && entry.GetTag() != "TextureSprite")
    {
        DebugWarning("SceneDescription: sprite entry <%s> '%s' is of no known kind, skipped\n", entry.GetTag().c_str(),
                     name.c_str());
        return nullptr;
    }
    // Only the pointer of the entry's own kind is looked up, the other stays null. Past the check
    // below, isImage therefore tells which of the two can be used.
    Texture* texture = isImage ? nullptr : FindTexture(entry.GetAttribute("texture"));
    NDSImage* image = isImage ? FindImage(entry.GetAttribute("image")) : nullptr;
    if (texture == nullptr && image == nullptr)
    {
        DebugError("SceneDescription: sprite '%s' names no loaded %s '%s'\n", name.c_str(), isImage ? "image" : "texture",
                   entry.GetAttribute(isImage ? "image" : "texture").c_str());
        return nullptr;
    }

    NDSIntRect rect(ReadPlace(entry, "rectX"), ReadPlace(entry, "rectY"), ReadPlace(entry, "rectWidth"),
                    ReadPlace(entry, "rectHeight"));
    // A frame size left out takes the rectangle's, so an entry without either attribute has frames
    // as large as its rectangle.
    int frameWidth = ReadPlace(entry, "frameWidth", rect.w);
    int frameHeight = ReadPlace(entry, "frameHeight", rect.h);
    // Only image sprites may leave the rectangle's size out. For an image of 512 x 128 with just a
    // "frameWidth" of 64, the rectangle becomes 512 x 128 and the frames 64 x 128.
    if (isImage && rect.w == 0 && rect.h == 0)
    {
        rect = NDSIntRect(rect.x, rect.y, image->width, image->height);
        // The frame size defaults to the rectangle's, which is only known
        // now: a side the entry leaves out is the whole image's (a strip
        // that gives only its frames' width is one image high), and so are
        // both sides of a frame of 0 x 0.
        const bool noFrameSize = frameWidth == 0 && frameHeight == 0;
        if (noFrameSize || !entry.HasAttribute("frameWidth"))
            frameWidth = rect.w;
        if (noFrameSize || !entry.HasAttribute("frameHeight"))
            frameHeight = rect.h;
    }

    // Child nodes each give one frame's position and take precedence over "numFrames". The
    // rectangle then matters only as the default for the frame size.
    const int listed = entry.GetChildCount();
    const int frames = listed > 0 ? listed : SceneXml::ReadInt(entry, "numFrames", 1);
    // Tested before the position table is sized from it, so neither a negative nor a huge count
    // reaches the allocation.
    if (frames < 1 || frames > kMaxFrames)
    {
        DebugError("SceneDescription: sprite '%s' has %d frames, 1 to %d are allowed\n", name.c_str(), frames,
                   kMaxFrames);
        return nullptr;
    }

    std::unique_ptr<Sprite> sprite;
    if (listed > 0)
    {
        // Holds x and y in turn, so frame 2 lies at elements 4 and 5; the cast below views the
        // same numbers as pairs. The table lives only to the end of this block.
        std::vector<int> positions(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i)
            ReadPoint(*entry.GetChild(i), &positions[static_cast<size_t>(i) * 2]);
        const auto* table = reinterpret_cast<const int(*)[2]>(positions.data());
        if (isImage)
            sprite = std::make_unique<ImageSprite>(image, frames, table, frameWidth, frameHeight);
        else
            sprite = std::make_unique<TextureSprite>(texture, frames, table, frameWidth, frameHeight);
    }
    else if (isImage)
    {
        sprite = std::make_unique<ImageSprite>(image, rect, frames, frameWidth, frameHeight);
    }
    else
    {
        sprite = std::make_unique<TextureSprite>(texture, rect, frames, frameWidth, frameHeight);
    }
    sprite->SetAnchor(ReadPlace(entry, "anchorX"), ReadPlace(entry, "anchorY"), -1);
    return sprite;
}

Texture* SceneDescription::FindTexture(const std::string& name) const
{
    const auto found = m_textures.find(name);
    return found != m_textures.end() ? found->second : nullptr;
}

NDSImage* SceneDescription::FindImage(const std::string& name) const
{
    const auto found = m_images.find(name);
    return found != m_images.end() ? found->second.get() : nullptr;
}

Sprite* SceneDescription::FindSprite(const std::string& name) const
{
    const auto found = m_sprites.find(name);
    return found != m_sprites.end() ? found->second.get() : nullptr;
}

// The sprite arrives by value, so a refused one is deleted when the call returns, and the caller
// must not go on using a pointer to it.
Sprite* SceneDescription::AddSprite(const std::string& name, std::unique_ptr<Sprite> sprite)
{
    if (sprite == nullptr)
        return nullptr;
    if (m_sprites.count(name) != 0)
    {
        DebugError("SceneDescription: sprite '%s' is already in the table\n", name.c_str());
        return nullptr;
    }
    Sprite* added = sprite.get();
    m_sprites[name] = std::move(sprite);
    return added;
}
