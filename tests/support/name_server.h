#pragma once
// A name server of the test's own, so that lookups go the system's real way without the
// network: the process moves into a network and a file view of its own, where the resolver asks
// 127.0.0.1 and that server answers only when the test says so.
#include <cstdint>
#include <string>
#include <vector>

// Call in a process of one thread made for it (a forked child): afterwards its network is a
// loopback of its own, /etc/resolv.conf names 127.0.0.1 (a resolver that waits `waitS` seconds
// for an answer, once), and hosts are looked up in /etc/hosts, then there. False, with why, where
// this machine lets no process have namespaces (user, mount and network) of its own.
bool dns_own_network(std::string* why, int waitS = 30);

// The server: UDP 127.0.0.1:53 in that network (-1 when it cannot be bound). It reads what is
// asked and answers nothing by itself.
int dns_listen();
struct DnsQuery {
  std::vector<uint8_t> bytes;  // header and question as they came
  std::string name;            // the name asked for, "gamehost.lan"
  uint16_t type = 0;           // 1 for an IPv4 address
  uint8_t from[16] = {};       // the asker's sockaddr_in
};
// Waits up to ms (0: never) for the next question; false when none came.
bool dns_next_query(int s, DnsQuery* q, int ms);
// Answers q: the IPv4 address (host byte order) for a question of type A; no address for another
// type, or when ipv4 is 0 (the name is there, but has no IPv4 address).
bool dns_answer(int s, const DnsQuery& q, uint32_t ipv4);
// Answers q with no address and the response code `rcode`: 3, the name does not exist; 2, the
// server failed to look it up.
bool dns_answer_code(int s, const DnsQuery& q, uint8_t rcode);
