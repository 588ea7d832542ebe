// The check both scanner fuzzers make: a purpose-built scanner reads the input as expat does.
// The first input byte chooses how the bytes are cut into reads for the scanner, so that
// tokens straddle reads; the rest is the part. Whenever expat reads the part, the scanner must
// read it to the same result. (The scanner may refuse less than expat on some malformed parts,
// e.g. names with characters XML forbids.)
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sw::fuzz {

// `readAs(data, size, piece, scanner)` gives what the scanner (true) or expat (false) made of
// the part read `piece` bytes at a time, or "error" when it refused the part.
template <typename ReadAs> void checkAgainstExpat(const uint8_t* data, size_t size, ReadAs readAs)
{
    if (size < 1)
        return;
    const size_t piece = data[0] < 128 ? size_t{1} + data[0] % 16 : size_t{1} << 20;
    ++data;
    --size;
    const std::string scanned = readAs(data, size, piece, true);
    const std::string reference = readAs(data, size, size_t{1} << 20, false);
    if (reference != "error" && scanned != reference) {
        std::fprintf(stderr, "scanner and expat disagree\nscanner:\n%s\nexpat:\n%s\n", scanned.c_str(),
                     reference.c_str());
        std::abort();
    }
}

} // namespace sw::fuzz
