/*
 * Creates and frees overlapped request records; freeing first withdraws a request that is still
 * pending from its port.
 */
#include "async_request.h"

#include "serial_port.h"

namespace kv {

PAsync CreateAsyncRequest()
{
    return std::make_unique<TAsync>();
}

void FreeAsyncRequest(PAsync& asyncPtr)
{
    if (asyncPtr && asyncPtr->Port) {
        asyncPtr->Port->ForgetAsync(asyncPtr.get());
    }
    asyncPtr.reset();
}

} // namespace kv
