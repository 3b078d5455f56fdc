#pragma once

#include "core/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MessageListener;

// Engine objects talk by message name without knowing each other's classes.
// Names become integer ids on first use; messages are delivered at once to one
// listener, to every listener, or as a direct call with an answer. Nothing is
// queued. The containers exist between Create and Destroy (the lifetime of the
// level game state or the menu state); ids come from process-wide counters
// that are never reset, so a name asked for again after a new Create gets a
// fresh id.
class MessageServer : public Singleton<MessageServer>
{
public:
    static constexpr int kFirstId = 4096;

    MessageServer() = default;
    ~MessageServer() override;

    bool Create();
    bool Destroy();
    bool IsCreated() const { return m_listeners != nullptr; }

    int GetMessageId(const char* name);
    bool GetMessageName(int messageId, std::string* name) const;

    int RegisterListener(MessageListener* listener);
    bool UnregisterListener(MessageListener* listener);

    // target 0 reaches every registered listener, once per registration, in
    // registration order. Listeners may register or unregister from inside
    // HandleMessage: a listener added during the walk is reached in the same
    // walk, one removed before being reached is not, and removing one never
    // makes the walk skip another.
    int SendMessage(int targetListenerId, int messageId, void* parameter);
    void* SendMessageTo(MessageListener* listener, int messageId, void* parameter);

    // Deferred delivery does not exist: raises an alert and delivers nothing.
    int PostMessage(int targetListenerId, int messageId, void* parameter);

    int GetListenerCount() const;

private:
    int ListenerIdOf(MessageListener* listener) const;

    std::unique_ptr<std::map<std::string, int>> m_messageIds;
    std::unique_ptr<std::map<MessageListener*, int>> m_listenerIds;
    std::unique_ptr<std::vector<MessageListener*>> m_listeners;

    // Positions of the deliveries in progress (nested sends stack up), moved
    // back when a listener before them leaves the list.
    std::vector<size_t*> m_walks;
};
