#pragma once

// Anything that receives the engine's named messages (MessageServer).
class MessageListener
{
public:
    // The answer to the message, or null when the listener does not handle it.
    virtual void* HandleMessage(int messageId, void* parameter) = 0;
    virtual ~MessageListener() = default;

    // Registers with the MessageServer singleton and keeps the id it returns.
    void Register();
    void Unregister();

    // 0 until the listener has registered.
    int GetListenerId() const { return m_listenerId; }

private:
    int m_listenerId = 0;
};
