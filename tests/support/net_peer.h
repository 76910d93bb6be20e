#pragma once
// Shared pieces of the online-play tests: consoles whose state can travel, and a scripted
// peer made of raw sockets on 127.0.0.1.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "src/netplay.h"

struct Snes;

// A console with a tiny image loaded when the core accepts one, its work RAM filled from seed.
Snes* net_test_console(uint8_t seed);
// Makes the join's state calls work in this process: the core's own when it can save a state,
// else a stand-in over the work RAM with the same contract (magic, exact length, refusal
// leaves the machine untouched). Returns true when the core's own are used.
bool net_test_use_states();
// State calls of the same contract whose stream is `size` bytes (at least 8 + the work RAM):
// magic, length, the work RAM, then filler. net_test_sized_loads counts their loads.
void net_test_use_sized_states(int size);
int net_test_sized_loads();
// The console's state stream as the join would send it.
std::vector<uint8_t> net_test_state(Snes* snes);

std::vector<uint8_t> net_frame(uint8_t type, const std::vector<uint8_t>& payload);
std::vector<uint8_t> net_frame_len(uint8_t type, uint32_t len, const std::vector<uint8_t>& payload);
std::vector<uint8_t> net_hello(uint32_t crc, const char* tag = "TDBNET01");
std::vector<uint8_t> net_input(uint32_t frame, uint16_t mask);
std::vector<uint8_t> net_hash(uint32_t frame, uint32_t hash);

int net_peer_listen(int* port);  // blocking listening socket on 127.0.0.1, ephemeral port
// A port on 127.0.0.1 that never answers a connection, as an address that drops the attempt:
// its listening socket's queue is full (held by *filler), so the system drops what comes.
// Returns the listening socket; close both when done.
int net_peer_unanswering(int* port, int* filler);
int net_peer_accept(int ls, int timeout_ms);
// A blocking client to 127.0.0.1:port from the loopback address `from` (127.x.y.z all stand
// for other PCs); rcvbuf as below.
int net_peer_connect(int port, const char* from = "127.0.0.1", int rcvbuf = 0);
// A client to 127.0.0.1:port whose connection is only started (the caller never waits on a
// host whose queue is full); blocking once net_peer_connected says it is up. rcvbuf, when not
// 0, is its receive buffer, set before connecting: with a small one, what the host's system
// counts as taken follows what the test reads.
int net_peer_connect_start(int port, const char* from = "127.0.0.1", int rcvbuf = 0);
bool net_peer_connected(int s);  // never waits
bool net_peer_send(int s, const std::vector<uint8_t>& bytes);
// Reads exactly len bytes within timeout_ms.
bool net_peer_recv(int s, void* buf, size_t len, int timeout_ms);
// Reads one framed message within timeout_ms; false on time-out or close.
bool net_peer_recv_msg(int s, uint8_t* type, std::vector<uint8_t>* payload, int timeout_ms);
// The scripted guest on s reads whatever has arrived between the host's polls (`poll` is one
// of them and tells whether the host plays), as the state reaches the host's partner only as
// fast as it reads. True once the host plays and one whole message has arrived, given back.
bool net_peer_read_while(int s, const std::function<bool()>& poll, uint8_t* type, std::vector<uint8_t>* payload,
                         int tries = 5000);
// True when the other side has closed (end of stream or reset) by now, discarding any data;
// never waits.
bool net_peer_closed_now(int s);
// True when the other side has closed (end of stream or reset) by now, reading nothing: a peer
// that never reads can tell that it was dropped.
bool net_peer_hung_up(int s);
// True when the other side has closed (end of stream) within timeout_ms, discarding any data.
bool net_peer_sees_close(int s, int timeout_ms);
// Bytes that arrived before the other side closed within timeout_ms; -1 when it did not close.
long net_peer_bytes_before_close(int s, int timeout_ms);
// The last framed message (header and payload) that came before the other side closed within
// timeout_ms, all that came being whole messages; empty when it did not close, or with a reset.
std::vector<uint8_t> net_peer_last_message(int s, int timeout_ms);
// What a host said as it turned this connection away within timeout_ms: the reason byte of its
// one refusal message (the whole payload in *payload when given); 0 when it closed having sent
// nothing; -1 when it did not close, or sent anything else.
int net_peer_refusal(int s, int timeout_ms, std::vector<uint8_t>* payload = nullptr);
void net_peer_close(int s);
// Closes as a well-behaved peer does: nothing unread is left, so the other side sees the end
// of the stream rather than a reset.
void net_peer_close_gracefully(int s);
// Closes with a reset, as a system does for a program that ended with bytes unread.
void net_peer_reset(int s);

int net_open_fds();  // descriptors open in this process

// The bounds the program ships with, as they were before any test changed them.
NetLimits net_test_shipped_limits();
// Settings every online-play test runs with: sockets on 127.0.0.1 only, a discovery port of
// its own (parallel tests never share one), state calls that work, the given bounds and digest.
// net_test_leave restores the bounds.
void net_test_enter(const NetLimits& limits, uint32_t crc);
void net_test_leave();
// Online play's deadlines read a clock that only the test moves (from start, in ms), until
// net_test_leave.
void net_test_fake_clock(uint64_t start);
void net_test_advance(uint64_t ms);
// While not 0, every read of that clock by the program finds it `ms` later than the one before:
// the time its own work takes (a host that turns a flood of connections away spends it in its
// poll, a read of the clock for each).
void net_test_clock_busy(uint64_t ms);
uint64_t net_test_now();
int net_test_lan_port();

// UDP on 127.0.0.1: a socket bound to from:port (port 0: any), and one datagram to port.
int net_peer_udp(const char* from, int port);
bool net_peer_datagram(int s, int port, const std::vector<uint8_t>& data);
// A discovery announcement as a hosting copy sends it.
std::vector<uint8_t> net_announcement(int port, int total, int joined, const char* name);
