#include "framework/gui/NDSMessageServer.h"

#include "core/Debug.h"
#include "framework/gui/NDSMessageListener.h"

#include <algorithm>

namespace
{
// Shared by every server and never reset, so ids are unique for the whole run.
int s_nextMessageId = NDSMessageServer::kFirstId;
}

NDSMessageServer::~NDSMessageServer()
{
    for (Delivery* delivery : m_deliveries)
        delivery->serverDestroyed = true;
}

int NDSMessageServer::GetMessageId(const char* name)
{
    const std::string key = name != nullptr ? name : "";
    const auto found = m_names.find(key);
    if (found != m_names.end())
        return found->second;
    const int id = s_nextMessageId++;
    m_names.emplace(key, id);
    return id;
}

std::string NDSMessageServer::GetMessageName(int id) const
{
    for (const auto& [name, nameId] : m_names)
    {
        if (nameId == id)
            return name;
    }
    return "";
}

void NDSMessageServer::RegisterListener(NDSMessageListener* listener)
{
    m_listeners.push_back(listener);
}

void NDSMessageServer::UnregisterListener(NDSMessageListener* listener)
{
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end())
    {
        DebugError("MessageServer::UnregisterListener - listener not found\n");
        return;
    }
    const size_t index = static_cast<size_t>(found - m_listeners.begin());
    m_listeners.erase(found);
    // Walks past the removed place step back so the next listener is not skipped.
    for (Delivery* delivery : m_deliveries)
    {
        if (delivery->next > index)
            --delivery->next;
    }
}

void NDSMessageServer::Dispatch(int messageId, int param)
{
    Delivery delivery;
    m_deliveries.push_back(&delivery);
    while (delivery.next < m_listeners.size())
    {
        NDSMessageListener* listener = m_listeners[delivery.next];
        ++delivery.next;
        const bool handled = listener->OnMessage(this, messageId, param);
        // The listener may have deleted this server; touch nothing of it then.
        if (delivery.serverDestroyed)
            return;
        if (handled)
            break;
    }
    m_deliveries.pop_back();
}
