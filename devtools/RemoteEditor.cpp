/*
 * Ties a settings page and the object hooks to the Ps2Server singleton, which owns the link.
 * Serialize runs for writing and for reading the page, and commands act only while reading. The
 * link state is asked for on each call and not kept here, so a link lost in one send is noticed by
 * the next.
 */
#include "devtools/RemoteEditor.h"

#include "core/Serializer.h"
#include "core/SettingsManager.h"
#include "devtools/Ps2Server.h"

RemoteEditor::RemoteEditor()
{
    SettingsManager* settings = SettingsManager::Instance();
    // Only the starting value: the page can change the address in memory, and nothing here writes
    // it back to the configuration.
    m_address = settings->HasKey(kAddressKey) ? settings->GetString(kAddressKey) : kDefaultAddress;
}

void RemoteEditor::Serialize(Serializer& serializer, const char* section)
{
    Ps2Server* server = Ps2Server::Instance();
    serializer.BeginSection("RemoteEditor", section);

    // The boxes below are commands, not state: always built unticked, acted
    // on when read back ticked, and the page rebuilt to show the new link.
    serializer.BeginSection("PS2", "");
    if (server->IsConnected())
    {
        bool disconnect = false;
        serializer.Bool("PS2 disconnect", &disconnect);
        if (serializer.IsReading() && disconnect)
        {
            server->Disconnect();
            serializer.Hint("changed", nullptr);
        }
    }
    else
    {
        serializer.String("PS2 ip", &m_address);
        bool connect = false;
        serializer.Bool("PS2 connect", &connect);
        if (serializer.IsReading() && connect)
        {
            // The address was read just above, so one typed together with the tick is the one
            // used.
            server->Connect(m_address.c_str());
            serializer.Hint("changed", nullptr);
        }
    }
    serializer.EndSection();

    serializer.BeginSection("General", "");
    // Starts empty on each pass, so a text is sent once and the rebuilt page shows a blank field.
    std::string message;
    serializer.String("message", &message);
    if (serializer.IsReading() && !message.empty())
    {
        SendMessageText(message);
        serializer.Hint("changed", nullptr);
    }
    serializer.Bool("override camera", &m_overrideCamera);
    serializer.EndSection();

    serializer.EndSection();
}

bool RemoteEditor::SendMessageText(const std::string& text)
{
    Ps2Server* server = Ps2Server::Instance();
    if (server->IsConnected())
        server->Send("MSG " + text);
    return true;
}

bool RemoteEditor::OnObjectUpdated(Object* object)
{
    Ps2Server* server = Ps2Server::Instance();
    if (server->IsConnected())
        server->SendObject(object);
    return true;
}

bool RemoteEditor::UpdateCamera(Object* camera)
{
    Ps2Server* server = Ps2Server::Instance();
    // SendObject waits for an answer to each message, so with the override on the frame time
    // depends on the kit.
    if (m_overrideCamera && server->IsConnected())
        server->SendObject(camera);
    return true;
}
