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
struct NetLookup {
  gaicb request;
  addrinfo hints;
  char host[256];
  char port[32];
  NetLookup* next;
};

// Lookups given up while the library still worked on them, freed once it is done.
static NetLookup* g_givenUp = nullptr;

static void net_free_finished_lookups() {
  for (NetLookup** at = &g_givenUp; *at;) {
    NetLookup* l = *at;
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

NetIoResult net_resolve(const char* host, const char* port, addrinfo** out, bool (*go_on)(void*), void* ctx) {
  *out = nullptr;
  net_free_finished_lookups();
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  // A numeric address never asks a name server: the same answer, at once.
  hints.ai_flags = AI_NUMERICHOST;
  int numeric = getaddrinfo(host, port, &hints, out);
  if (numeric == 0) return *out ? NET_IO_OK : NET_IO_ERROR;
  if (numeric != EAI_NONAME) return NET_IO_ERROR;
  hints.ai_flags = 0;

  // No name of the network is longer than 253 characters.
  if (std::strlen(host) >= sizeof(NetLookup::host) || std::strlen(port) >= sizeof(NetLookup::port)) return NET_IO_ERROR;
  NetLookup* l = new (std::nothrow) NetLookup{};
  if (!l) return NET_IO_ERROR;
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
    return getaddrinfo(host, port, &hints, out) == 0 && *out ? NET_IO_OK : NET_IO_ERROR;
  }
  for (;;) {
    // Back when the lookup is done, the slice is over or a signal came.
    timespec slice = {0, 100 * 1000 * 1000};
    gai_suspend(list, 1, &slice);
    int found = gai_error(&l->request);
    if (found != EAI_INPROGRESS) {
      if (found == 0) {
        *out = l->request.ar_result;
        l->request.ar_result = nullptr;
      }
      delete l;
      return *out ? NET_IO_OK : NET_IO_ERROR;
    }
    if (platform_quitRequested() || (go_on && !go_on(ctx))) {
      gai_cancel(&l->request);
      l->next = g_givenUp;
      g_givenUp = l;
      net_free_finished_lookups();  // one cancelled before it began is done with already
      return NET_IO_STOPPED;
    }
  }
}
