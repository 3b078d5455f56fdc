#pragma once

class NDSMessageServer;

// Anything that hears the GUI events of the servers it registered with.
class NDSMessageListener
{
public:
    virtual ~NDSMessageListener() = default;

    // messageId is an id of the sender's own table: compare it with
    // sender->GetMessageId(expected name), never with a constant. True means
    // handled and ends the delivery.
    virtual bool OnMessage(NDSMessageServer* sender, int messageId, int param) = 0;
};
