#include "devtools/Ps2Server.h"

#include "core/AsciiSerializer.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Object.h"

#include <cstdlib>
#include <algorithm>
#include <limits>
#include <vector>

namespace
{
constexpr size_t kHeaderSize = 8;

void PutInt32(unsigned char* out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(bits & 0xFFu);
    out[1] = static_cast<unsigned char>((bits >> 8) & 0xFFu);
    out[2] = static_cast<unsigned char>((bits >> 16) & 0xFFu);
    out[3] = static_cast<unsigned char>((bits >> 24) & 0xFFu);
}
}

bool Ps2Server::Connect(const char* address)
{
    const std::string text = address != nullptr ? address : "";
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return Connect(text.c_str(), kPort);

    const std::string portText = text.substr(colon + 1);
    unsigned long port = 0;
    const bool digitsOnly = !portText.empty() && portText.size() <= 5 &&
                            portText.find_first_not_of("0123456789") == std::string::npos;
    if (digitsOnly)
        port = std::strtoul(portText.c_str(), nullptr, 10);
    // A bad port is a failed attempt all the same, logged as every other one.
    if (port == 0 || port > 65535)
        return Attempt(text.c_str(), nullptr, 0, true);
    return Connect(text.substr(0, colon).c_str(), static_cast<uint16_t>(port));
}

void Ps2Server::SetTimeouts(int connectMs, int replyMs)
{
    m_connectTimeoutMs = connectMs;
    m_replyTimeoutMs = replyMs;
}

bool Ps2Server::Connect(const char* address, uint16_t port)
{
    return Attempt(address, address, port, false);
}

bool Ps2Server::Attempt(const char* shown, const char* address, uint16_t port, bool badPort)
{
    // A second connect replaces the first link rather than leaking it.
    if (m_connected)
        Disconnect();

    DebugPrintf("Ps2Server::Connect %s\n", shown != nullptr ? shown : "");
    DebugPrintf("\nAttempting to connect to the PS2 debug unit...\n");

    m_connected = !badPort && m_client.Connect(address, port, m_connectTimeoutMs);
    if (m_connected)
    {
        DebugPrintf("Connected to PS2\n");
    }
    else
    {
        DebugPrintf("Error connecting to the PS2\n");
        if (badPort)
            DebugError("Ps2Server::Connect: bad port in \"%s\"\n", shown);
        else
            DebugPrintf("  (%s)\n", m_client.LastError().c_str());
    }
    DebugPrintf("  connected: %d\n", m_connected ? 1 : 0);
    return m_connected;
}

void Ps2Server::DropConnection(const char* what)
{
    DebugError("Ps2Server: %s: %s; the link to the PS2 is closed\n", what, m_client.LastError().c_str());
    m_client.Close();
    m_connected = false;
}

bool Ps2Server::Send(const std::string& text)
{
    if (!m_connected)
        return false;
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    {
        DebugError("Ps2Server::Send: a message of %zu bytes does not fit the header\n", text.size());
        return false;
    }

    // Whatever the kit sent beyond its one-byte answers is stale: dropped,
    // so that the byte awaited below answers this message. A kit that keeps
    // sending would hold the frame here for as long as it likes: past a
    // bound it is no editor talking to us, and the link ends.
    const long stale = m_client.DiscardPending(kMaxStaleBytes);
    if (stale < 0)
    {
        DropConnection("the kit closed the link");
        return false;
    }
    if (stale >= static_cast<long>(kMaxStaleBytes))
    {
        DebugError("Ps2Server: the PS2 sends without end (%ld bytes unasked); the link to the PS2 is closed\n", stale);
        m_client.Close();
        m_connected = false;
        return false;
    }
    if (stale > 0)
        DebugWarning("Ps2Server: %ld unexpected bytes from the PS2 dropped\n", stale);

    // Header and text leave in one piece: sent apart, the small header would
    // hold the text back until the kit's delayed acknowledgement.
    std::vector<unsigned char> message(kHeaderSize + text.size());
    PutInt32(message.data(), static_cast<int32_t>(text.size()));
    PutInt32(message.data() + 4, kMessageType);
    std::copy(text.begin(), text.end(), message.begin() + kHeaderSize);
    if (m_client.SendAll(message.data(), message.size(), m_replyTimeoutMs) != platform::NetResult::Ok)
    {
        DropConnection("sending failed");
        return false;
    }

    unsigned char acknowledgement = 0;
    size_t received = 0;
    if (m_client.Receive(&acknowledgement, 1, m_replyTimeoutMs, received) != platform::NetResult::Ok)
    {
        DropConnection("no acknowledgement");
        return false;
    }
    return true;
}

bool Ps2Server::Disconnect()
{
    if (m_connected)
    {
        Send("KILL");
        m_client.Close();
        m_connected = false;
    }
    return true;
}

bool Ps2Server::SendObject(Object* object)
{
    if (!m_connected || object == nullptr)
        return false;

    // The upload has a file of its own: the objects browser keeps its copied
    // settings in the scratch file for a later paste, and a full disk must
    // not cost that copy.
    FileSystem* files = FileSystem::Instance();
    File* upload = files->OpenWriteText(kUploadFile, false);
    if (upload == nullptr)
    {
        DebugError("Ps2Server::SendObject: cannot write %s\n", kUploadFile);
        return false;
    }
    {
        AsciiSerializer writer(upload, true);
        writer.SerializeObject("XXX", object);
    }
    // A settings text the disk took only in part would reach the kit as the
    // whole object.
    if (!files->Close(upload))
    {
        files->Remove(kUploadFile);
        DebugError("Ps2Server::SendObject: could not write %s, nothing is sent\n", kUploadFile);
        return false;
    }

    const bool sent = SendSettingsText(object->GetName() != nullptr ? object->GetName() : "");
    // No upload is left lying in the working folder.
    files->Remove(kUploadFile);
    return sent;
}

bool Ps2Server::SendSettingsText(const char* name)
{
    if (!Send("OBJECT") || !Send(name))
        return false;

    FileSystem* files = FileSystem::Instance();
    File* settings = files->OpenReadText(kUploadFile, false);
    if (settings == nullptr)
    {
        DebugError("Ps2Server::SendObject: cannot read %s\n", kUploadFile);
        return false;
    }
    char line[kLineBufferSize];
    bool sent = true;
    while (sent && !settings->eof())
    {
        line[0] = '\0';
        settings->readLine(line, sizeof(line));
        // A line read always holds at least its newline: nothing means the
        // end of the file (or a read error).
        if (line[0] == '\0')
            break;
        sent = Send(line);
    }
    files->Close(settings);
    return sent && Send("OBJECT END");
}
