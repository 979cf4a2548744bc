#pragma once
// Messages between objects: a CMessage is handed to a CMessageObject's OnMessage, either
// directly (Send) or through a handle (SendTo), which is how delayed messages on the
// timeline reach receivers that may have gone away in the meantime.

#include <cstdint>

#include "foundation/handle_object.h"

namespace Norv {

// Results of OnMessage.
constexpr uint32_t kMessageNotHandled = 1;
constexpr uint32_t kMessageHandled = 2;

class CMessage {
public:
    CMessage() = default;
    virtual ~CMessage() = default;
    // Deletes the message; messages are created with new by whoever sends them later.
    virtual void Destroy() { delete this; }
    static void Destroy(CMessage* message) {
        if (message) message->Destroy();
    }
};

class CMessageObject : public CHandleObject {
public:
    // Default: the message is not handled.
    virtual uint32_t OnMessage(CMessage& message) {
        (void)message;
        return kMessageNotHandled;
    }
};

// Calls the receiver's OnMessage and returns its result.
uint32_t Send(CMessageObject& receiver, CMessage& message);
// Resolves the handle, checks that the object can take messages and sends; raises
// CStaleHandle when either fails.
uint32_t SendTo(const CHandle& receiver, CMessage& message);

}  // namespace Norv
