#pragma once

#include <map>
#include <string>
#include <vector>

class NDSMessageListener;

// Every GUI element that reports events (a button pressed, a box confirmed,
// an entry chosen) is a server of named messages. Names become ids per server
// from one process-wide counter, so the same name has a different id on every
// server. Delivery is synchronous, to the listeners in registration order
// until one handles the message; nothing is queued. Listeners are not owned.
class NDSMessageServer
{
public:
    static constexpr int kFirstId = 4096;

    NDSMessageServer() = default;
    // Registered listeners are neither told nor deleted. A server destroyed
    // by one of its own listeners during a delivery ends that delivery.
    virtual ~NDSMessageServer();
    NDSMessageServer(const NDSMessageServer&) = delete;
    NDSMessageServer& operator=(const NDSMessageServer&) = delete;

    // The id of the name in this server's table; a new name takes the next id
    // of the process-wide counter.
    int GetMessageId(const char* name);
    // The name that has this id here, or "" when none has it.
    std::string GetMessageName(int id) const;

    // Appends the listener; registering twice means hearing twice.
    void RegisterListener(NDSMessageListener* listener);
    // Removes the first occurrence; logs an error when there is none.
    void UnregisterListener(NDSMessageListener* listener);
    int GetListenerCount() const { return static_cast<int>(m_listeners.size()); }

    // Calls the listeners in order until one returns true. A listener added
    // during the delivery hears the same message; removing a listener during
    // it never makes another one miss the message.
    void Dispatch(int messageId, int param);
    // Sends a message by name: its id in this server's table, then Dispatch.
    void Send(const char* name, int param = 0) { Dispatch(GetMessageId(name), param); }

private:
    struct Delivery
    {
        size_t next = 0;
        bool serverDestroyed = false;
    };

    std::map<std::string, int> m_names;
    std::vector<NDSMessageListener*> m_listeners;
    // Deliveries in progress, innermost last (a listener may send again).
    std::vector<Delivery*> m_deliveries;
};
