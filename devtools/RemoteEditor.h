#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

#include <string>

// The developer's side of the remote editor on the console development kit:
// its parameter page connects and disconnects the link and sends free text;
// the game states hand it every object whose parameters changed and, when
// "override camera" is on, the game camera every frame.
class RemoteEditor : public Object, public Singleton<RemoteEditor>
{
public:
    // Used when the configuration names no address.
    static constexpr const char* kDefaultAddress = "192.168.0.10";
    // The configuration key that names the kit's address.
    static constexpr const char* kAddressKey = "remoteEditorAddress";

    RemoteEditor();
    ~RemoteEditor() override = default;

    void Serialize(Serializer& serializer, const char* section) override;

    // Each answers true: the request was handled, whether or not a link was
    // there to carry it.
    bool SendMessageText(const std::string& text);
    bool OnObjectUpdated(Object* object);
    bool UpdateCamera(Object* camera);
    // The menu-flow state's per-frame hook; nothing to do.
    void Update() {}

    bool IsCameraOverridden() const { return m_overrideCamera; }
    const std::string& GetAddress() const { return m_address; }

private:
    bool m_overrideCamera = false;
    std::string m_address;
};
