#pragma once
// Looking a host's name up without holding the caller: the program's loop keeps its window alive
// and may give the lookup up at any moment.
#include <netdb.h>

#include "src/net_socket.h"

// How a lookup ended: with addresses, with an answer that there are none (the name does not
// exist, or has no IPv4 address), with no answer at all (no name server answered, or none could
// be reached: the name may be right), or given up by the caller.
enum NetLookup {
  NET_LOOKUP_FOUND,
  NET_LOOKUP_NO_SUCH_NAME,
  NET_LOOKUP_NO_IPV4,
  NET_LOOKUP_NO_ANSWER,
  NET_LOOKUP_STOPPED,
};

// The host's IPv4 addresses for a stream connection to port, as the system's resolver gives them
// (the first is the one to try). A numeric address is read at once; a name is looked up in the
// background while go_on(ctx) is called about every 100 ms, and its false, or a request to end
// the program, ends the wait. NET_LOOKUP_FOUND with *out (to free with freeaddrinfo).
NetLookup net_resolve(const char* host, const char* port, addrinfo** out, bool (*go_on)(void* ctx), void* ctx);
