// The case handlers: one small function per opcode, each the interpreter's own instruction body
// run under the replay fetch policy, then the count, the exit test and the continuation rule of
// the opcode's form.
#include <array>
#include <utility>

#include "gen/rc_case.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "src/rc_rt.h"

namespace {

// Something the interpreter must decide itself: an interrupt, WAI, STP, a vblank edge or a
// new frame.
inline bool rc_mustExit(const Cpu* cpu, const RcEntry& e) {
  return cpu->intWanted || cpu->waiting || cpu->stopped || e.s->inVblank != e.v0 || e.s->frames != e.f0;
}

// Flattened: the body, the fetch replays and the exit test become one straight function per
// opcode, with only the bus callbacks left as calls.
template <int Op>
[[gnu::flatten]] const RcCase* rc_case(Cpu* cpu, const RcCase* c, const RcEntry& e) {
  cpu->pc = c->nextPc;  // first: everything the body derives from PC sees the next instruction
  cpu_read(cpu, c->adr);  // the opcode fetch, its byte already known
  RcFetch f{c->fa, c->v};
  cpu_exec<Op>(cpu, f);
  rc_icount++;
  constexpr RcFlow flow = rc_flowOf(Op);
  if constexpr (flow == rc_flowReturn) {
    return nullptr;
  } else {
    if (rc_mustExit(cpu, e)) return nullptr;
    if constexpr (flow == rc_flowNext) return c->next;
    else if constexpr (flow == rc_flowBranch) return cpu->pc == c->targetPc ? c->target : c->next;
    else if constexpr (flow == rc_flowJump) return c->target;
    else if constexpr (flow == rc_flowMove) return cpu->pc == uint16_t(c->adr) ? c : c->next;
    else return rc_mode(cpu) == c->modeAfter ? c->next : nullptr;
  }
}

template <int... Ops>
constexpr std::array<RcCaseFn, 256> rc_makeCaseFns(std::integer_sequence<int, Ops...>) {
  // COP has no case: it is left to the interpreter.
  return {(Ops == 0x02 ? nullptr : &rc_case<Ops>)...};
}

constexpr std::array<RcCaseFn, 256> kCaseFns = rc_makeCaseFns(std::make_integer_sequence<int, 256>());

}  // namespace

const RcCaseFn rc_caseFns[256] = {
#define RC_FN(i) kCaseFns[i]
#define RC_FN8(i) RC_FN(i), RC_FN(i + 1), RC_FN(i + 2), RC_FN(i + 3), RC_FN(i + 4), RC_FN(i + 5), RC_FN(i + 6), RC_FN(i + 7)
#define RC_FN64(i) RC_FN8(i), RC_FN8(i + 8), RC_FN8(i + 16), RC_FN8(i + 24), RC_FN8(i + 32), RC_FN8(i + 40), RC_FN8(i + 48), RC_FN8(i + 56)
    RC_FN64(0), RC_FN64(64), RC_FN64(128), RC_FN64(192),
#undef RC_FN64
#undef RC_FN8
#undef RC_FN
};
