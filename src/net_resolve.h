#pragma once
// Looking a host's name up without holding the caller: the program's loop keeps its window alive
// and may give the lookup up at any moment.
#include <netdb.h>

#include "src/net_socket.h"

// The host's IPv4 addresses for a stream connection to port, as the system's resolver gives them
// (the first is the one to try). A numeric address is read at once; a name is looked up in the
// background while go_on(ctx) is called about every 100 ms, and its false, or a request to end
// the program, ends the wait. NET_IO_OK with *out (to free with freeaddrinfo), NET_IO_ERROR when
// the name was not found, NET_IO_STOPPED when the wait was ended first.
NetIoResult net_resolve(const char* host, const char* port, addrinfo** out, bool (*go_on)(void* ctx), void* ctx);
