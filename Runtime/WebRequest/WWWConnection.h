#pragma once
// The connection that carries one web request: libcurl on a transfer thread
// of its own ("TavixWWW"), reporting to the transport's engine entries
// (WWWTransport.h). It speaks http and https only, redirects included
// (followed up to 16 times unless manual), with TLS peer and host
// verification on. Request headers that are not a token name with a value
// free of line breaks are not sent (logged), so no caller can add headers
// or requests of its own.
//
// Threads: every call here comes from the request's owner; the transfer
// thread calls only the transport's entries.

#include <cstdint>

#include "Runtime/WebRequest/HeaderMap.h"

struct WWWTransport;
class WWWConnection;

// Null when the request cannot be made (an unusable method text).
WWWConnection* TavixWWWCreateRequest(WWWTransport* transport, const char* method, const HeaderMap* headers, const char* url);
// Copies the body and starts the transfer thread.
void TavixWWWStartRequest(WWWConnection* connection, const void* body, uint64_t length, bool manualRedirect);
// Asks the transfer to stop; it ends without reporting its end.
void TavixWWWAbort(WWWConnection* connection);
// Returns once the transfer thread has ended (at once when it has, or never started).
void TavixWWWWaitForCompletion(WWWConnection* connection);
// True once the transfer has ended and reported its end.
bool TavixWWWRequestFinished(WWWConnection* connection);
// Aborts, waits, and frees the connection.
void TavixWWWDestroy(WWWConnection* connection);
