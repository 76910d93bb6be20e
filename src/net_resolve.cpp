// Name lookups in glibc's background lookup (its own helper thread does the blocking part), so
// that the program's loop, one thread, only ever waits for it in short slices.
#include "src/net_resolve.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "src/platform.h"

// One lookup handed to the library: the library reads the request and writes the result until
// it is done, so a lookup given up mid-way lives on until then.
struct NetRequest {
  gaicb request;
  addrinfo hints;
  char host[256];
  char port[32];
  NetRequest* next;
};

// Lookups given up while the library still worked on them, freed once it is done.
static NetRequest* g_givenUp = nullptr;

static void net_free_finished_lookups() {
  for (NetRequest** at = &g_givenUp; *at;) {
    NetRequest* l = *at;
    int found = gai_error(&l->request);
    if (found == EAI_INPROGRESS) {
      at = &l->next;
      continue;
    }
    *at = l->next;
    if (found == 0 && l->request.ar_result) freeaddrinfo(l->request.ar_result);
    delete l;
  }
}

// What the resolver's result says of the name. A name server that timed out, failed, refused or
// could not be reached, or a lookup this PC could not make, says nothing of it.
static NetLookup told(int found, const addrinfo* out) {
  switch (found) {
    case 0: return out ? NET_LOOKUP_FOUND : NET_LOOKUP_NO_IPV4;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return NET_LOOKUP_NO_IPV4;
    case EAI_AGAIN:
    case EAI_FAIL:
    case EAI_SYSTEM:
    case EAI_MEMORY: return NET_LOOKUP_NO_ANSWER;
    default: return NET_LOOKUP_NO_SUCH_NAME;
  }
}

NetLookup net_resolve(const char* host, const char* port, addrinfo** out, bool (*go_on)(void*), void* ctx) {
  *out = nullptr;
  net_free_finished_lookups();
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  // A numeric address never asks a name server: the same answer, at once.
  hints.ai_flags = AI_NUMERICHOST;
  int numeric = getaddrinfo(host, port, &hints, out);
  if (numeric != EAI_NONAME) return told(numeric, *out);
  hints.ai_flags = 0;

  // No name of the network is longer than 253 characters.
  if (std::strlen(host) >= sizeof(NetRequest::host) || std::strlen(port) >= sizeof(NetRequest::port))
    return NET_LOOKUP_NO_SUCH_NAME;
  NetRequest* l = new (std::nothrow) NetRequest{};
  if (!l) return NET_LOOKUP_NO_ANSWER;
  l->hints = hints;
  std::snprintf(l->host, sizeof(l->host), "%s", host);
  std::snprintf(l->port, sizeof(l->port), "%s", port);
  l->request.ar_name = l->host;
  l->request.ar_service = l->port;
  l->request.ar_request = &l->hints;
  gaicb* list[1] = {&l->request};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    // No background lookup to be had (no thread could start): the plain one finds the same.
    delete l;
    int found = getaddrinfo(host, port, &hints, out);
    return told(found, *out);
  }
  for (;;) {
    // Back when the lookup is done or the slice is over.
    timespec slice = {0, 100 * 1000 * 1000};
    gai_suspend(list, 1, &slice);
    int found = gai_error(&l->request);
    if (found != EAI_INPROGRESS) {
      if (found == 0) {
        *out = l->request.ar_result;
        l->request.ar_result = nullptr;
      }
      delete l;
      return told(found, *out);
    }
    if (platform_quitRequested() || (go_on && !go_on(ctx))) {
      gai_cancel(&l->request);
      l->next = g_givenUp;
      g_givenUp = l;
      net_free_finished_lookups();  // one cancelled before it began is done with already
      return NET_LOOKUP_STOPPED;
    }
  }
}
