// Listings of the computer fighter's reaction framework, reaction decision, history count and
// per-kind word lookup (bank $80), and of the animation script stream, its walkers and players,
// display off and on, and small object and table routines (bank $83)
#include "tests/support/listing_fighter_actions.h"

#include <iterator>

namespace {

// The subroutine at $80C9DE follows the RTL and is called six times. Each call compares the word
// at ($06) with $0A, moves $06 on by 2 and raises $12 on a match, so A and $12 end between 0 and
// 6. $80C9C3 is a second entry for a caller that has already filled $0A, as kDecideReaction does.
constexpr ListingRow kCountHistoryMatches[] = {
    {0x80C9C1, 0, "STA $0A"},
    {0x80C9C3, 0, "JSL $81D460"},
    {0x80C9C7, 0, "STZ $12"},
    {0x80C9C9, 0, "JSR $C9DE"},
    {0x80C9CC, 0, "JSR $C9DE"},
    {0x80C9CF, 0, "JSR $C9DE"},
    {0x80C9D2, 0, "JSR $C9DE"},
    {0x80C9D5, 0, "JSR $C9DE"},
    {0x80C9D8, 0, "JSR $C9DE"},
    {0x80C9DB, 0, "LDA $12"},
    {0x80C9DD, 0, "RTL"},
    {0x80C9DE, 0, "LDA ($06)"},
    {0x80C9E0, 0, "INC $06"},
    {0x80C9E2, 0, "INC $06"},
    {0x80C9E4, 0, "CMP $0A"},
    {0x80C9E6, 0, "BNE $C9EA"},
    {0x80C9E8, 0, "INC $12"},
    {0x80C9EA, 0, "RTS"},
};

// Takes its own long return address off the stack: a 16-bit PLA for the address into $56, then an
// 8-bit PLA for the bank into $58, hence the single-byte mode 1 rows. $2E-$34 are saved in $5A,
// $5C, $90 and $92. The word at $4C10,X then picks one of two fixed jumps or the pointer in $1900.
// The stack no longer leads back to the caller; only kResumeAfterReaction rebuilds that path from
// the saved words.
constexpr ListingRow kCheckOpponentActionChange[] = {
    {0x80CB66, 0, "JSL $85C6B4"},
    {0x80CB6A, 0, "LDX $26"},
    {0x80CB6C, 0, "LDA $4C10,X"},
    {0x80CB6F, 0, "STA $12"},
    {0x80CB71, 0, "PLA"},
    {0x80CB72, 0, "STA $56"},
    {0x80CB74, 0, "SEP #$20"},
    {0x80CB76, 1, "PLA"},
    {0x80CB77, 1, "STA $58"},
    {0x80CB79, 1, "REP #$20"},
    {0x80CB7B, 0, "LDA $2E"},
    {0x80CB7D, 0, "STA $5A"},
    {0x80CB7F, 0, "LDA $30"},
    {0x80CB81, 0, "STA $5C"},
    {0x80CB83, 0, "LDA $32"},
    {0x80CB85, 0, "STA $90"},
    {0x80CB87, 0, "LDA $34"},
    {0x80CB89, 0, "STA $92"},
    {0x80CB8B, 0, "LDA $4C10,X"},
    {0x80CB8E, 0, "CMP #imm"},
    {0x80CB91, 0, "BNE $CB97"},
    {0x80CB93, 0, "JML $81F80C"},
    {0x80CB97, 0, "CMP #imm"},
    {0x80CB9A, 0, "BNE $CBA0"},
    {0x80CB9C, 0, "JML $81FE24"},
    {0x80CBA0, 0, "JML [$1900]"},
};

// The counterpart of kCheckOpponentActionChange: restores $2E-$34, then pushes the bank byte
// before the 16-bit address, the order in which RTL expects them. Execution continues behind the
// long call whose return address was saved in $56-$58.
constexpr ListingRow kResumeAfterReaction[] = {
    {0x80CBA3, 0, "LDA $5A"},
    {0x80CBA5, 0, "STA $2E"},
    {0x80CBA7, 0, "LDA $5C"},
    {0x80CBA9, 0, "STA $30"},
    {0x80CBAB, 0, "LDA $90"},
    {0x80CBAD, 0, "STA $32"},
    {0x80CBAF, 0, "LDA $92"},
    {0x80CBB1, 0, "STA $34"},
    {0x80CBB3, 0, "SEP #$20"},
    {0x80CBB5, 1, "LDA $58"},
    {0x80CBB7, 1, "PHA"},
    {0x80CBB8, 1, "REP #$20"},
    {0x80CBBA, 0, "LDA $56"},
    {0x80CBBC, 0, "PHA"},
    {0x80CBBD, 0, "RTL"},
};

// The long return address plus one goes to $0E-$10, so it points at the data behind the call: long
// pointers to continue at. X is capped, doubled and used to find two tables, one of limits ($1A)
// and one of arguments for $80FF64 ($22), both indexed by $3276 * 2. A match count at or above the
// limit takes the later pointer. Below it, carry clear from the first $80FF64 call resumes through
// $80CBA3; otherwise a second call takes the first pointer on carry clear and the later one on
// carry set.
constexpr ListingRow kDecideReaction[] = {
    {0x80F0E5, 0, "STA $0A"},
    {0x80F0E7, 0, "PLA"},
    {0x80F0E8, 0, "INC A"},
    {0x80F0E9, 0, "STA $0E"},
    {0x80F0EB, 0, "SEP #$20"},
    {0x80F0ED, 1, "PLA"},
    {0x80F0EE, 1, "STA $10"},
    {0x80F0F0, 1, "REP #$20"},
    {0x80F0F2, 0, "CPX #imm"},
    {0x80F0F5, 0, "BCC $F0FA"},
    {0x80F0F7, 0, "LDX #imm"},
    {0x80F0FA, 0, "TXA"},
    {0x80F0FB, 0, "ASL A"},
    {0x80F0FC, 0, "TAX"},
    {0x80F0FD, 0, "ADC #imm"},
    {0x80F100, 0, "STA $22"},
    {0x80F102, 0, "TXA"},
    {0x80F103, 0, "ADC #imm"},
    {0x80F106, 0, "STA $1A"},
    {0x80F108, 0, "LDA #imm"},
    {0x80F10B, 0, "STA $1C"},
    {0x80F10D, 0, "STA $24"},
    {0x80F10F, 0, "JSL $80C9C3"},
    {0x80F113, 0, "LDA [$1A]"},
    {0x80F115, 0, "STA $1A"},
    {0x80F117, 0, "LDA [$22]"},
    {0x80F119, 0, "STA $22"},
    {0x80F11B, 0, "LDA $3276"},
    {0x80F11E, 0, "ASL A"},
    {0x80F11F, 0, "TAY"},
    {0x80F120, 0, "LDA $12"},
    {0x80F122, 0, "CMP [$1A],Y"},
    {0x80F124, 0, "BCS $F140"},
    {0x80F126, 0, "LDA [$22],Y"},
    {0x80F128, 0, "JSL $80FF64"},
    {0x80F12C, 0, "BCS $F131"},
    {0x80F12E, 0, "JMP $CBA3"},
    {0x80F131, 0, "LDA $3276"},
    {0x80F134, 0, "ASL A"},
    {0x80F135, 0, "TAX"},
    {0x80F136, 0, "LDA $80F158,X"},
    {0x80F13A, 0, "JSL $80FF64"},
    {0x80F13E, 0, "BCC $F148"},
    {0x80F140, 0, "LDA $0E"},
    {0x80F142, 0, "CLC"},
    {0x80F143, 0, "ADC #imm"},
    {0x80F146, 0, "STA $0E"},
    {0x80F148, 0, "LDA [$0E]"},
    {0x80F14A, 0, "STA $1900"},
    {0x80F14D, 0, "LDY #imm"},
    {0x80F150, 0, "LDA [$0E],Y"},
    {0x80F152, 0, "STA $1902"},
    {0x80F155, 0, "JML [$1900]"},
};

// Must be reached by JSR with a 16-bit accumulator: on carry clear the PLA drops exactly the
// two-byte near return address, and the jump to $80CBA3 leaves the caller for good. Carry set
// returns normally.
constexpr ListingRow kMaybeAbandonReaction[] = {
    {0x80F21C, 0, "LDA #imm"},
    {0x80F21F, 0, "JSL $80C91B"},
    {0x80F223, 0, "BCC $F226"},
    {0x80F225, 0, "RTS"},
    {0x80F226, 0, "PLA"},
    {0x80F227, 0, "JMP $CBA3"},
};

// A two-step lookup: the word at $4C10,X picks a table from the pointers right behind the RTL, and
// A picks the word in it. With 2 in $4C10,X and A = 3, the pointer comes from $80F2D2 and the
// result from offset 6. The result is left in A and in $06, replacing the low half of the pointer.
constexpr ListingRow kDataKindTableWord[] = {
    {0x80F2B5, 0, "ASL A"},
    {0x80F2B6, 0, "TAY"},
    {0x80F2B7, 0, "LDX $26"},
    {0x80F2B9, 0, "LDA $4C10,X"},
    {0x80F2BC, 0, "ASL A"},
    {0x80F2BD, 0, "TAX"},
    {0x80F2BE, 0, "LDA $80F2CE,X"},
    {0x80F2C2, 0, "STA $06"},
    {0x80F2C4, 0, "LDA #imm"},
    {0x80F2C7, 0, "STA $08"},
    {0x80F2C9, 0, "LDA [$06],Y"},
    {0x80F2CB, 0, "STA $06"},
    {0x80F2CD, 0, "RTL"},
};

// Manifests and case checks work between the first and last row of one routine, so the code
// between $80CBBD and $80F0E5 belongs to none of these. Joining routines into one entry would pull
// such gaps into the checks.
constexpr ListingRoutine kBank80[] = {
    {"ftr_count_history_matches", kCountHistoryMatches, std::size(kCountHistoryMatches)},
    {"ftr_check_opponent_action_change", kCheckOpponentActionChange, std::size(kCheckOpponentActionChange)},
    {"ftr_resume_after_reaction", kResumeAfterReaction, std::size(kResumeAfterReaction)},
    {"ftr_decide_reaction", kDecideReaction, std::size(kDecideReaction)},
    {"ftr_maybe_abandon_reaction", kMaybeAbandonReaction, std::size(kMaybeAbandonReaction)},
    {"data_kind_table_word", kDataKindTableWord, std::size(kDataKindTableWord)},
};

// Has no return of its own: the four-byte JSL runs on into kSkipSequence at $83EEB5.
constexpr ListingRow kSelectSkipSequence[] = {
    {0x83EEB1, 0, "JSL $85C47D"},
};

// Walks the words at [$2A] up to and past the zero terminator. PHP and PLP keep the zero flag of
// the load, which the two INCs would overwrite. A word below the CMP immediate has no operands;
// for a higher one the byte table at $83F33E gives the operand length to add to $2A. The lookup
// loads 16 bits, so the AND has to remove the neighbouring entry.
constexpr ListingRow kSkipSequence[] = {
    {0x83EEB5, 0, "LDA [$2A]"},
    {0x83EEB7, 0, "PHP"},
    {0x83EEB8, 0, "INC $2A"},
    {0x83EEBA, 0, "INC $2A"},
    {0x83EEBC, 0, "PLP"},
    {0x83EEBD, 0, "BEQ $EED6"},
    {0x83EEBF, 0, "CMP #imm"},
    {0x83EEC2, 0, "BCC $EEB5"},
    {0x83EEC4, 0, "EOR #imm"},
    {0x83EEC7, 0, "TAX"},
    {0x83EEC8, 0, "LDA $83F33E,X"},
    {0x83EECC, 0, "AND #imm"},
    {0x83EECF, 0, "CLC"},
    {0x83EED0, 0, "ADC $2A"},
    {0x83EED2, 0, "STA $2A"},
    {0x83EED4, 0, "BRA $EEB5"},
    {0x83EED6, 0, "RTL"},
};

// Runs on into kSeekLastWord at $83EEE8, as kSelectSkipSequence does into its successor.
constexpr ListingRow kSelectSeekLastWord[] = {
    {0x83EEE4, 0, "JSL $85C47D"},
};

// The same walk as kSkipSequence, but it steps back at the terminator. With words at $9000 and
// $9002 and the zero at $9004, $2A ends at $9002, where kSkipSequence would end at $9006. The zero
// test comes before the INCs, so no flags need saving. If the terminator is the first word, $2A
// ends two bytes before the start.
constexpr ListingRow kSeekLastWord[] = {
    {0x83EEE8, 0, "LDA [$2A]"},
    {0x83EEEA, 0, "BNE $EEF1"},
    {0x83EEEC, 0, "DEC $2A"},
    {0x83EEEE, 0, "DEC $2A"},
    {0x83EEF0, 0, "RTL"},
    {0x83EEF1, 0, "INC $2A"},
    {0x83EEF3, 0, "INC $2A"},
    {0x83EEF5, 0, "CMP #imm"},
    {0x83EEF8, 0, "BCC $EEE8"},
    {0x83EEFA, 0, "EOR #imm"},
    {0x83EEFD, 0, "TAX"},
    {0x83EEFE, 0, "LDA $83F33E,X"},
    {0x83EF02, 0, "AND #imm"},
    {0x83EF05, 0, "CLC"},
    {0x83EF06, 0, "ADC $2A"},
    {0x83EF08, 0, "STA $2A"},
    {0x83EF0A, 0, "BRA $EEE8"},
};

// Stores A in $4C3C,X and A + 1 in $4CFA,X, and returns with A + 1 and X = $26. The two words are
// to be kept in step, which is why the flag routines below finish here.
constexpr ListingRow kSetFrame[] = {
    {0x83EF0C, 0, "LDX $26"},
    {0x83EF0E, 0, "STA $4C3C,X"},
    {0x83EF11, 0, "INC A"},
    {0x83EF12, 0, "STA $4CFA,X"},
    {0x83EF15, 0, "RTL"},
};

// Leaves the distance between $2ECC and $34B2,X in $1A and X, and the same with an immediate added
// to $2ECC in $1E and Y. BPL skips the EOR and INC for a result that is not negative; the pair
// negates only if the EOR immediate has all bits set, so a test with random immediates has to fix
// it. The branch at $83F02C passes over two bytes, hence the gap in the rows.
constexpr ListingRow kCameraDistances[] = {
    {0x83F02A, 0, "LDX $26"},
    {0x83F02C, 0, "BRA $F030"},
    {0x83F030, 0, "LDA $34B2,X"},
    {0x83F033, 0, "STA $12"},
    {0x83F035, 0, "LDA $2ECC"},
    {0x83F038, 0, "SEC"},
    {0x83F039, 0, "SBC $12"},
    {0x83F03B, 0, "BPL $F041"},
    {0x83F03D, 0, "EOR #imm"},
    {0x83F040, 0, "INC A"},
    {0x83F041, 0, "STA $1A"},
    {0x83F043, 0, "TAX"},
    {0x83F044, 0, "LDA $2ECC"},
    {0x83F047, 0, "CLC"},
    {0x83F048, 0, "ADC #imm"},
    {0x83F04B, 0, "SEC"},
    {0x83F04C, 0, "SBC $12"},
    {0x83F04E, 0, "BPL $F054"},
    {0x83F050, 0, "EOR #imm"},
    {0x83F053, 0, "INC A"},
    {0x83F054, 0, "STA $1E"},
    {0x83F056, 0, "TAY"},
    {0x83F057, 0, "RTL"},
};

// The answer is the zero flag. On a match with X the BEQ skips the second compare, which would
// otherwise clear the flag again: A = 5, X = 5, Y = 9 returns with zero set. A is unchanged, while
// $0E, $06 and $0A are overwritten.
constexpr ListingRow kEqualsEither[] = {
    {0x83F0C8, 0, "STA $0E"},
    {0x83F0CA, 0, "STX $06"},
    {0x83F0CC, 0, "STY $0A"},
    {0x83F0CE, 0, "CMP $06"},
    {0x83F0D0, 0, "BEQ $F0D4"},
    {0x83F0D2, 0, "CMP $0A"},
    {0x83F0D4, 0, "RTL"},
};

// SEI comes before the register writes. $4200 (interrupt enable) and $2100 (display control) each
// have a copy in RAM, at $190A and $1908, written with the same value so that the two agree. The
// stores are 8-bit because a 16-bit one would also hit the next register. The last byte loaded
// goes to $420C, $2131 and $2130 alike.
constexpr ListingRow kScreenOff[] = {
    {0x83F0EA, 0, "JSL $84881D"},
    {0x83F0EE, 0, "SEI"},
    {0x83F0EF, 0, "STZ $2EB6"},
    {0x83F0F2, 0, "SEP #$20"},
    {0x83F0F4, 1, "LDA #imm"},
    {0x83F0F6, 1, "STA $804200"},
    {0x83F0FA, 1, "STA $00190A"},
    {0x83F0FE, 1, "REP #$20"},
    {0x83F100, 0, "SEP #$20"},
    {0x83F102, 1, "LDA #imm"},
    {0x83F104, 1, "STA $001908"},
    {0x83F108, 1, "STA $802100"},
    {0x83F10C, 1, "REP #$20"},
    {0x83F10E, 0, "SEP #$20"},
    {0x83F110, 1, "LDA #imm"},
    {0x83F112, 1, "STA $80420C"},
    {0x83F116, 1, "STA $802131"},
    {0x83F11A, 1, "STA $802130"},
    {0x83F11E, 1, "REP #$20"},
    {0x83F120, 0, "STZ $1A04"},
    {0x83F123, 0, "STZ $1A06"},
    {0x83F126, 0, "STZ $190E"},
    {0x83F129, 0, "STZ $190C"},
    {0x83F12C, 0, "STZ $1A00"},
    {0x83F12F, 0, "JSL $85BEA8"},
    {0x83F133, 0, "RTL"},
};

// The store to $4209 is 16-bit on purpose of the register pair: it fills the IRQ line's low and
// high byte at once. Reading $4211 acknowledges a pending timer IRQ, and it comes before CLI so
// that an old request isn't taken as soon as interrupts are allowed.
constexpr ListingRow kScreenOn[] = {
    {0x83F134, 0, "LDA #imm"},
    {0x83F137, 0, "STA $2EB6"},
    {0x83F13A, 0, "SEP #$20"},
    {0x83F13C, 1, "LDA #imm"},
    {0x83F13E, 1, "STA $001908"},
    {0x83F142, 1, "STA $802100"},
    {0x83F146, 1, "REP #$20"},
    {0x83F148, 0, "STZ $1A00"},
    {0x83F14B, 0, "LDA #imm"},
    {0x83F14E, 0, "STA $804209"},
    {0x83F152, 0, "SEP #$20"},
    {0x83F154, 1, "LDA #imm"},
    {0x83F156, 1, "STA $00190A"},
    {0x83F15A, 1, "STA $804200"},
    {0x83F15E, 1, "LDA $804211"},
    {0x83F162, 1, "CLI"},
    {0x83F163, 1, "REP #$20"},
    {0x83F165, 0, "RTL"},
};

// Toggles bits of $4DCE,X, then passes the current $4C3C,X to kSetFrame so that $4CFA,X is written
// again. The exit is a JMP, so kSetFrame's RTL returns straight to this routine's caller.
constexpr ListingRow kFlipFacing[] = {
    {0x83F1E4, 0, "LDX $26"},
    {0x83F1E6, 0, "LDA $4DCE,X"},
    {0x83F1E9, 0, "EOR #imm"},
    {0x83F1EC, 0, "STA $4DCE,X"},
    {0x83F1EF, 0, "LDA $4C3C,X"},
    {0x83F1F2, 0, "JMP $EF0C"},
};

// Differs from kFlipFacing only in its address and in its own EOR immediate, which is randomized
// separately. Running it twice restores the flags.
constexpr ListingRow kToggleFlagsReshow[] = {
    {0x83F1F5, 0, "LDX $26"},
    {0x83F1F7, 0, "LDA $4DCE,X"},
    {0x83F1FA, 0, "EOR #imm"},
    {0x83F1FD, 0, "STA $4DCE,X"},
    {0x83F200, 0, "LDA $4C3C,X"},
    {0x83F203, 0, "JMP $EF0C"},
};

// Takes a table address in A and its bank in X, and fetches the four-byte entry chosen by $4C10,X:
// for 3 the words at offsets 12 and 14. The first word waits on the stack because $06-$08 is still
// the pointer for the second read. The final ORA sets the zero flag when both words are zero.
constexpr ListingRow kDataKindPointer[] = {
    {0x83F20C, 0, "STX $08"},
    {0x83F20E, 0, "LDX $26"},
    {0x83F210, 0, "STA $06"},
    {0x83F212, 0, "LDA $4C10,X"},
    {0x83F215, 0, "ASL A"},
    {0x83F216, 0, "ASL A"},
    {0x83F217, 0, "TAY"},
    {0x83F218, 0, "LDA [$06],Y"},
    {0x83F21A, 0, "PHA"},
    {0x83F21B, 0, "INY"},
    {0x83F21C, 0, "INY"},
    {0x83F21D, 0, "LDA [$06],Y"},
    {0x83F21F, 0, "STA $08"},
    {0x83F221, 0, "PLA"},
    {0x83F222, 0, "STA $06"},
    {0x83F224, 0, "ORA $08"},
    {0x83F226, 0, "RTL"},
};

// Scales $4C10,X to four-byte entries, as kDataKindPointer does, but with X from $5E: 5 gives $14,
// returned in A and X.
constexpr ListingRow kOpponentKindTableOffset[] = {
    {0x83F227, 0, "LDX $5E"},
    {0x83F229, 0, "BRA $F22D"},
    {0x83F22D, 0, "LDA $4C10,X"},
    {0x83F230, 0, "ASL A"},
    {0x83F231, 0, "ASL A"},
    {0x83F232, 0, "TAX"},
    {0x83F233, 0, "RTL"},
};

// Hands A and X on to kDataKindPointer and jumps to the entry found. JML pushes nothing, so a long
// return in the target goes to this routine's caller.
constexpr ListingRow kJumpByKindTable[] = {
    {0x83F248, 0, "JSL $83F20C"},
    {0x83F24C, 0, "LDA $06"},
    {0x83F24E, 0, "STA $1900"},
    {0x83F251, 0, "LDA $08"},
    {0x83F253, 0, "STA $1902"},
    {0x83F256, 0, "JML [$1900]"},
};

// Branches into kNextFrame, so the caller gets the result of the first step directly.
constexpr ListingRow kStartKindAnim[] = {
    {0x83F259, 0, "JSL $85C47D"},
    {0x83F25D, 0, "BRA $F28E"},
};

// Runs kNextFrame with $2E, $32 and $34 in place of $26, $2A and $2C. The advanced position is
// written back before the pulls, which go in reverse order of the pushes. Carry survives the way
// out; A and the zero flag do not, since the last PLA sets them.
constexpr ListingRow kNextFrameCompanion[] = {
    {0x83F25F, 0, "LDA $26"},
    {0x83F261, 0, "PHA"},
    {0x83F262, 0, "LDA $2A"},
    {0x83F264, 0, "PHA"},
    {0x83F265, 0, "LDA $2C"},
    {0x83F267, 0, "PHA"},
    {0x83F268, 0, "LDA $2E"},
    {0x83F26A, 0, "STA $26"},
    {0x83F26C, 0, "LDA $32"},
    {0x83F26E, 0, "STA $2A"},
    {0x83F270, 0, "LDA $34"},
    {0x83F272, 0, "STA $2C"},
    {0x83F274, 0, "JSL $83F28E"},
    {0x83F278, 0, "LDA $26"},
    {0x83F27A, 0, "STA $2E"},
    {0x83F27C, 0, "LDA $2A"},
    {0x83F27E, 0, "STA $32"},
    {0x83F280, 0, "LDA $2C"},
    {0x83F282, 0, "STA $34"},
    {0x83F284, 0, "PLA"},
    {0x83F285, 0, "STA $2C"},
    {0x83F287, 0, "PLA"},
    {0x83F288, 0, "STA $2A"},
    {0x83F28A, 0, "PLA"},
    {0x83F28B, 0, "STA $26"},
    {0x83F28D, 0, "RTL"},
};

// One step of the script at [$2A], with the outcome in the flags: zero set at the terminator,
// carry clear after a plain frame word. Higher words are commands, turned into an index for the
// jump table at $83F32C. $2A is moved on before the dispatch, so a command finds its operands at
// [$2A]. Most commands branch back to $83F28E, so several can run within one call.
constexpr ListingRow kNextFrame[] = {
    {0x83F28E, 0, "LDA [$2A]"},
    {0x83F290, 0, "PHP"},
    {0x83F291, 0, "INC $2A"},
    {0x83F293, 0, "INC $2A"},
    {0x83F295, 0, "PLP"},
    {0x83F296, 0, "BEQ $F2A5"},
    {0x83F298, 0, "CMP #imm"},
    {0x83F29B, 0, "BCS $F2A6"},
    {0x83F29D, 0, "JSL $83EF0C"},
    {0x83F2A1, 0, "LDA #imm"},
    {0x83F2A4, 0, "CLC"},
    {0x83F2A5, 0, "RTL"},
    {0x83F2A6, 0, "EOR #imm"},
    {0x83F2A9, 0, "ASL A"},
    {0x83F2AA, 0, "TAX"},
    {0x83F2AB, 0, "JMP ($F32C,X)"},
};

// Has no operands; goes straight on to the next word.
constexpr ListingRow kCmdToggleFlags[] = {
    {0x83F2AE, 0, "JSL $83F1F5"},
    {0x83F2B2, 0, "BRA $F28E"},
};

// The operand is one byte and a target word, so the first INC is single: with the byte at $9002
// the target is at $9003 and the next word at $9005. Carry set from $84A05C enters kCmdJump with
// $2A on the target; carry clear steps over it.
constexpr ListingRow kCmdJumpIfKind[] = {
    {0x83F2B4, 0, "LDA [$2A]"},
    {0x83F2B6, 0, "AND #imm"},
    {0x83F2B9, 0, "INC $2A"},
    {0x83F2BB, 0, "JSL $84A05C"},
    {0x83F2BF, 0, "BCS $F2EB"},
    {0x83F2C1, 0, "INC $2A"},
    {0x83F2C3, 0, "INC $2A"},
    {0x83F2C5, 0, "BRA $F28E"},
};

// The operand stays in A across the INCs, and $2A is already past it when the call is made.
constexpr ListingRow kCmdSound[] = {
    {0x83F2C7, 0, "LDA [$2A]"},
    {0x83F2C9, 0, "INC $2A"},
    {0x83F2CB, 0, "INC $2A"},
    {0x83F2CD, 0, "JSL $85E0C5"},
    {0x83F2D1, 0, "BRA $F28E"},
};

// Takes four operand bytes, copied as two words to $1900 and $1902 before the call to $85DF88.
constexpr ListingRow kCmdCall[] = {
    {0x83F2D3, 0, "LDA [$2A]"},
    {0x83F2D5, 0, "STA $1900"},
    {0x83F2D8, 0, "INC $2A"},
    {0x83F2DA, 0, "INC $2A"},
    {0x83F2DC, 0, "LDA [$2A]"},
    {0x83F2DE, 0, "STA $1902"},
    {0x83F2E1, 0, "INC $2A"},
    {0x83F2E3, 0, "INC $2A"},
    {0x83F2E5, 0, "JSL $85DF88"},
    {0x83F2E9, 0, "BRA $F28E"},
};

// Replaces only the low word of the pointer; $2C keeps its bank, so a script can't leave its bank
// this way. Also the taken path of kCmdJumpIfKind.
constexpr ListingRow kCmdJump[] = {
    {0x83F2EB, 0, "LDA [$2A]"},
    {0x83F2ED, 0, "STA $2A"},
    {0x83F2EF, 0, "BRA $F28E"},
};

constexpr ListingRow kCmdFlipFacing[] = {
    {0x83F2F1, 0, "JSL $83F1E4"},
    {0x83F2F5, 0, "BRA $F28E"},
};

// One operand word in X and a fixed Y, for the same call that kCmdMoveXY makes with two operands.
constexpr ListingRow kCmdMoveX[] = {
    {0x83F2F7, 0, "LDA [$2A]"},
    {0x83F2F9, 0, "INC $2A"},
    {0x83F2FB, 0, "INC $2A"},
    {0x83F2FD, 0, "TAX"},
    {0x83F2FE, 0, "LDY #imm"},
    {0x83F301, 0, "JSL $83F4D8"},
    {0x83F305, 0, "JMP $F28E"},
};

// Ends in JMP because $83F28E is 142 bytes behind the next instruction, beyond the 128 that BRA
// can reach.
constexpr ListingRow kCmdMoveXY[] = {
    {0x83F308, 0, "LDA [$2A]"},
    {0x83F30A, 0, "INC $2A"},
    {0x83F30C, 0, "INC $2A"},
    {0x83F30E, 0, "TAX"},
    {0x83F30F, 0, "LDA [$2A]"},
    {0x83F311, 0, "INC $2A"},
    {0x83F313, 0, "INC $2A"},
    {0x83F315, 0, "TAY"},
    {0x83F316, 0, "JSL $83F4D8"},
    {0x83F31A, 0, "JMP $F28E"},
};

// Ends the step instead of reading on. Carry set is what distinguishes it from a plain frame word:
// kPlayAnim then fetches the next step without calling $85DDF9.
constexpr ListingRow kCmdFrameUntimed[] = {
    {0x83F31D, 0, "LDA [$2A]"},
    {0x83F31F, 0, "INC $2A"},
    {0x83F321, 0, "INC $2A"},
    {0x83F323, 0, "JSL $83EF0C"},
    {0x83F327, 0, "LDA #imm"},
    {0x83F32A, 0, "SEC"},
    {0x83F32B, 0, "RTL"},
};

// Stores A in $74, moves X to A and runs on into kPlayAnim at $83F39C, so X carries the value that
// kPlayAnim expects in A.
constexpr ListingRow kPlayAnimSetAction[] = {
    {0x83F399, 0, "STA $74"},
    {0x83F39B, 0, "TXA"},
};

// Keeps A in a word pushed below $36 and reloads it for each $85DDF9 call, which follows only a
// step that returned carry clear. BEQ has to come before BCS: at the terminator the carry is
// merely left over from before the read. The two INCs release the word again before the exit.
constexpr ListingRow kPlayAnim[] = {
    {0x83F39C, 0, "DEC $36"},
    {0x83F39E, 0, "DEC $36"},
    {0x83F3A0, 0, "STA ($36)"},
    {0x83F3A2, 0, "JSL $83F28E"},
    {0x83F3A6, 0, "BEQ $F3B2"},
    {0x83F3A8, 0, "BCS $F3A2"},
    {0x83F3AA, 0, "LDA ($36)"},
    {0x83F3AC, 0, "JSL $85DDF9"},
    {0x83F3B0, 0, "BRA $F3A2"},
    {0x83F3B2, 0, "INC $36"},
    {0x83F3B4, 0, "INC $36"},
    {0x83F3B6, 0, "JML $85DF73"},
};

// Finds the terminator, then shows the words backwards until $2A is back at the start kept in $2E:
// words at $9000, $9002 and $9004 appear in the order $9004, $9002, $9000. The first word is not
// tested for zero. Commands are not decoded; every word goes to kSetFrame, so the sequence must
// hold plain frames only. $2E is also the word that kNextFrameCompanion reads, and it is
// overwritten here.
constexpr ListingRow kPlayAnimReverse[] = {
    {0x83F3E2, 0, "PHA"},
    {0x83F3E3, 0, "DEC $36"},
    {0x83F3E5, 0, "DEC $36"},
    {0x83F3E7, 0, "TXA"},
    {0x83F3E8, 0, "STA ($36)"},
    {0x83F3EA, 0, "PLA"},
    {0x83F3EB, 0, "JSL $85C47D"},
    {0x83F3EF, 0, "LDA $2A"},
    {0x83F3F1, 0, "STA $2E"},
    {0x83F3F3, 0, "INC $2A"},
    {0x83F3F5, 0, "INC $2A"},
    {0x83F3F7, 0, "LDA [$2A]"},
    {0x83F3F9, 0, "BNE $F3F3"},
    {0x83F3FB, 0, "DEC $2A"},
    {0x83F3FD, 0, "DEC $2A"},
    {0x83F3FF, 0, "LDA [$2A]"},
    {0x83F401, 0, "JSL $83EF0C"},
    {0x83F405, 0, "LDA ($36)"},
    {0x83F407, 0, "JSL $85DDF9"},
    {0x83F40B, 0, "LDA $2A"},
    {0x83F40D, 0, "CMP $2E"},
    {0x83F40F, 0, "BNE $F3FB"},
    {0x83F411, 0, "INC $36"},
    {0x83F413, 0, "INC $36"},
    {0x83F415, 0, "JML $85DF73"},
};

// Routines that run into each other, such as kPlayAnimSetAction and kPlayAnim, are separate
// entries here, so a test entering at the first one needs the second assembled too.
constexpr ListingRoutine kBank83[] = {
    {"script_select_skip_sequence", kSelectSkipSequence, std::size(kSelectSkipSequence)},
    {"script_skip_sequence", kSkipSequence, std::size(kSkipSequence)},
    {"script_select_seek_last_word", kSelectSeekLastWord, std::size(kSelectSeekLastWord)},
    {"script_seek_last_word", kSeekLastWord, std::size(kSeekLastWord)},
    {"obj_set_frame", kSetFrame, std::size(kSetFrame)},
    {"obj_camera_distances", kCameraDistances, std::size(kCameraDistances)},
    {"math_equals_either", kEqualsEither, std::size(kEqualsEither)},
    {"vid_screen_off", kScreenOff, std::size(kScreenOff)},
    {"vid_screen_on", kScreenOn, std::size(kScreenOn)},
    {"obj_flip_facing", kFlipFacing, std::size(kFlipFacing)},
    {"obj_toggle_flags_reshow", kToggleFlagsReshow, std::size(kToggleFlagsReshow)},
    {"data_kind_pointer", kDataKindPointer, std::size(kDataKindPointer)},
    {"obj_opponent_kind_table_offset", kOpponentKindTableOffset, std::size(kOpponentKindTableOffset)},
    {"ftr_jump_by_kind_table", kJumpByKindTable, std::size(kJumpByKindTable)},
    {"script_start_kind_anim", kStartKindAnim, std::size(kStartKindAnim)},
    {"script_next_frame_companion", kNextFrameCompanion, std::size(kNextFrameCompanion)},
    {"script_next_frame", kNextFrame, std::size(kNextFrame)},
    {"script_cmd_toggle_flags", kCmdToggleFlags, std::size(kCmdToggleFlags)},
    {"script_cmd_jump_if_kind", kCmdJumpIfKind, std::size(kCmdJumpIfKind)},
    {"script_cmd_sound", kCmdSound, std::size(kCmdSound)},
    {"script_cmd_call", kCmdCall, std::size(kCmdCall)},
    {"script_cmd_jump", kCmdJump, std::size(kCmdJump)},
    {"script_cmd_flip_facing", kCmdFlipFacing, std::size(kCmdFlipFacing)},
    {"script_cmd_move_x", kCmdMoveX, std::size(kCmdMoveX)},
    {"script_cmd_move_xy", kCmdMoveXY, std::size(kCmdMoveXY)},
    {"script_cmd_frame_untimed", kCmdFrameUntimed, std::size(kCmdFrameUntimed)},
    {"script_play_anim_set_action", kPlayAnimSetAction, std::size(kPlayAnimSetAction)},
    {"script_play_anim", kPlayAnim, std::size(kPlayAnim)},
    {"script_play_anim_reverse", kPlayAnimReverse, std::size(kPlayAnimReverse)},
};

}  // namespace

// Holds pointers into the constant arrays above, which live as long as the program.
const Listing listing_fighterActions = {kBank80, std::size(kBank80)};
const Listing listing_scriptStream = {kBank83, std::size(kBank83)};
