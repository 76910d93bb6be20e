#pragma once
// The small POSIX socket layer under online play and discovery: sockets that never block
// the caller past a deadline, never raise SIGPIPE and are not inherited by a relaunched copy.
#include <cstddef>
#include <cstdint>

#include "src/netplay.h"

enum NetIoResult { NET_IO_OK = 0, NET_IO_CLOSED, NET_IO_ERROR, NET_IO_TIMEOUT, NET_IO_STOPPED };

// Milliseconds, monotonic: every deadline of online play is read from this clock, which
// tests replace with one they step themselves.
extern uint64_t (*net_clock)();
uint64_t net_ticks();
// Milliseconds from t to now on that clock (0 when t is not past).
uint64_t net_since(uint64_t t);

net_socket net_tcp_socket();
net_socket net_udp_socket();
void net_close_socket(net_socket* s);
// Closes s so that the other side reads what was sent on it, then its end: what came from it
// unread is taken first (a close with bytes unread would reset the connection instead).
void net_close_after_sending(net_socket* s);
// Closes s with a reset: what this side still had queued for the other is dropped, and the other
// side learns at once that no more comes.
void net_abort_socket(net_socket* s);
// Binds s to the port on every IPv4 interface, or on 127.0.0.1 only, with the address reusable;
// false (errno set) when it cannot be bound.
bool net_bind(net_socket s, int port, bool loopbackOnly);
// Small messages leave at once; a vanished partner is noticed by the system.
bool net_tune_connection(net_socket s);
// Takes one pending connection of the listening socket ls, non-blocking, with the IPv4
// address it comes from (host byte order); NET_NO_SOCKET when none is pending.
net_socket net_accept(net_socket ls, uint32_t* from);
// Bytes sent on s that the other side has not acknowledged yet (still in this system's queue);
// -1 when the system cannot tell.
int net_unacked(net_socket s);
// True when the other side of s has closed its end, or the connection was reset or failed;
// never waits, reads nothing.
bool net_hung_up(net_socket s);

// Sends all of buf, retrying a send that would block every 1 ms until deadline (net_ticks);
// NET_IO_STOPPED when the program is asked to end meanwhile.
NetIoResult net_send_all(net_socket s, const void* buf, size_t len, uint64_t deadline);
// One attempt that never waits: *done = the bytes that went (0 when the socket is full).
NetIoResult net_send_some(net_socket s, const void* buf, size_t len, size_t* done);
// One attempt that never waits: *done = the bytes read (0 when none are waiting).
NetIoResult net_recv_some(net_socket s, void* buf, size_t len, size_t* done);
// Waits up to wait_ms (at most 100 ms) for bytes, then reads what is there (*done = 0 when
// none came); a request to end the program ends the wait with NET_IO_STOPPED.
NetIoResult net_recv_within(net_socket s, void* buf, size_t len, size_t* done, int wait_ms);
// Waits up to wait_ms (at most 100 ms) for a connection started on s: NET_IO_OK once it is
// established, NET_IO_TIMEOUT while it is not yet, NET_IO_ERROR when it failed, NET_IO_STOPPED
// when the program is asked to end.
NetIoResult net_wait_connected(net_socket s, int wait_ms);

int net_last_error();

// Little-endian integers of the wire formats.
inline void net_put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 0xFF;
}
inline uint32_t net_get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// An IPv4 address (host byte order) as "1.2.3.4".
void net_dotted(uint32_t ip, char* out, size_t size);
