/*
 * Send passes the message directly to OnMessage; SendTo first checks that the resolved handle is a
 * CMessageObject, and throws CStaleHandle otherwise.
 */
#include "foundation/message.h"

namespace Norv {

uint32_t Send(CMessageObject& receiver, CMessage& message) { return receiver.OnMessage(message); }

uint32_t SendTo(const CHandle& receiver, CMessage& message) {
    CMessageObject* target = dynamic_cast<CMessageObject*>(Resolve(receiver));
    if (!target) throw CStaleHandle(receiver, "the object cannot receive messages");
    return Send(*target, message);
}

}  // namespace Norv
