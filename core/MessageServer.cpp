/*
 * Keeps the table of message names and the list of registered listeners, and calls those listeners
 * directly when a message is sent. Names and listeners draw ids from two separate counters that
 * both start at 4096, so 0 stays free to mean failure, no id, or everyone as a target. Create must
 * come first: until then, asking for an id or registering logs an error and yields 0, and
 * SendMessage reaches nobody. Sends in progress share m_walks with UnregisterListener, which lets
 * handlers change the list while it is being walked.
 */
#include "core/MessageServer.h"

#include "core/Debug.h"
#include "core/MessageListener.h"

#include <algorithm>

namespace
{
// Process-wide, never reset: not tied to a server instance.
int g_nextMessageId = MessageServer::kFirstId;
int g_nextListenerId = MessageServer::kFirstId;
}

void MessageListener::Register()
{
    m_listenerId = MessageServer::Instance()->RegisterListener(this);
}

void MessageListener::Unregister()
{
    MessageServer::Instance()->UnregisterListener(this);
}

MessageServer::~MessageServer() = default;

bool MessageServer::Create()
{
    m_messageIds = std::make_unique<std::map<std::string, int>>();
    m_listenerIds = std::make_unique<std::map<MessageListener*, int>>();
    m_listeners = std::make_unique<std::vector<MessageListener*>>();
    return true;
}

bool MessageServer::Destroy()
{
    m_messageIds.reset();
    m_listenerIds.reset();
    m_listeners.reset();
    return true;
}

int MessageServer::GetMessageId(const char* name)
{
    if (m_messageIds == nullptr || name == nullptr)
    {
        DebugError("MessageServer::GetMessageId: no message server for <%s>\n", name != nullptr ? name : "(null)");
        return 0;
    }
    const auto it = m_messageIds->find(name);
    if (it != m_messageIds->end())
        return it->second;
    // The counter outlives the table: the first name asked for in the process gets 4096, the next
    // new one 4097, and an id is not handed out again after Destroy.
    const int id = g_nextMessageId++;
    m_messageIds->emplace(name, id);
    return id;
}

bool MessageServer::GetMessageName(int messageId, std::string* name) const
{
    if (m_messageIds != nullptr)
    {
        for (const auto& entry : *m_messageIds)
        {
            if (entry.second == messageId)
            {
                *name = entry.first;
                return true;
            }
        }
    }
    *name = "<unknown message>";
    return false;
}

int MessageServer::RegisterListener(MessageListener* listener)
{
    if (m_listeners == nullptr)
    {
        DebugError("MessageServer::RegisterListener: no message server\n");
        return 0;
    }
    m_listeners->push_back(listener);
    const int id = g_nextListenerId++;
    (*m_listenerIds)[listener] = id;
    return id;
}

bool MessageServer::UnregisterListener(MessageListener* listener)
{
    bool inList = false;
    if (m_listeners != nullptr)
    {
        const auto it = std::find(m_listeners->begin(), m_listeners->end(), listener);
        if (it != m_listeners->end())
        {
            const size_t removed = static_cast<size_t>(it - m_listeners->begin());
            m_listeners->erase(it);
            inList = true;
            // With a walk's position at 3, removing index 1 or 2 shifts the unvisited listeners
            // down, so it becomes 2; removing index 3 leaves it alone, since the following
            // listener slides into that slot.
            for (size_t* walk : m_walks)
            {
                if (removed < *walk)
                    --*walk;
            }
        }
    }
    if (!inList)
        DebugError("MessageServer::UnregisterListener - listener not found\n");

    bool hadId = false;
    if (m_listenerIds != nullptr)
        hadId = m_listenerIds->erase(listener) != 0;
    if (!hadId)
        DebugError("MessageServer::UnregisterListener - listener id not found\n");
    return true;
}

int MessageServer::ListenerIdOf(MessageListener* listener) const
{
    const auto it = m_listenerIds->find(listener);
    return it != m_listenerIds->end() ? it->second : 0;
}

int MessageServer::SendMessage(int targetListenerId, int messageId, void* parameter)
{
    // The position is the index of the next listener to call; a removal in
    // front of it moves it back (UnregisterListener), so nobody is skipped.
    size_t next = 0;
    struct WalkScope
    {
        std::vector<size_t*>& walks;
        ~WalkScope() { walks.pop_back(); }
    } scope{m_walks};
    m_walks.push_back(&next);
    // Both conditions are read afresh each round because a handler may grow or shrink the list, or
    // call Destroy, before control returns here.
    while (m_listeners != nullptr && next < m_listeners->size())
    {
        MessageListener* listener = (*m_listeners)[next];
        // Advanced before the call, so a listener that unregisters itself lies in front of the
        // position, and the removal moves it back onto the following listener.
        ++next;
        if (targetListenerId == 0 || ListenerIdOf(listener) == targetListenerId)
            listener->HandleMessage(messageId, parameter);
    }
    return 0;
}

void* MessageServer::SendMessageTo(MessageListener* listener, int messageId, void* parameter)
{
    if (listener == nullptr)
        return nullptr;
    return listener->HandleMessage(messageId, parameter);
}

int MessageServer::PostMessage(int /*targetListenerId*/, int /*messageId*/, void* /*parameter*/)
{
    DebugAlert("MessageServer::PostMessage: NOT IMPLEMENTED!");
    return 0;
}

int MessageServer::GetListenerCount() const
{
    return m_listeners != nullptr ? static_cast<int>(m_listeners->size()) : 0;
}
